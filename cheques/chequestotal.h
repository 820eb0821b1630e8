#pragma once

#include <QtGlobal>

class QLabel;
class QWidget;

// The line under a window's list of cheques, in bold: how many they are and their total.
QLabel* chequesTotalLabel(qsizetype count, qint64 cents, QWidget* parent);

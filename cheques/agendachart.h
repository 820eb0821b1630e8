#pragma once

#include "cheques/dueagenda.h"

#include <QImage>
#include <QSize>

class QChart;

// The agenda's chart: one bar for the overdue cheques and one for each of the coming weeks, each
// with its amount written on it. The window shows it; the report prints it as a picture.
QChart* graficoagenda(const DueAgenda& agenda);

// The chart drawn into a picture of that size, white behind it.
QImage imagemgraficoagenda(const DueAgenda& agenda, const QSize& tamanho);

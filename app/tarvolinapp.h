#pragma once

#include <QApplication>
#include <functional>

// The application object. An error that a handler lets through is shown with its own text in
// the default error box, and the program goes on.
class TarvolinApplication : public QApplication {
    Q_OBJECT
public:
    TarvolinApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error's text in the default error box.
void mostraerro(const QString& texto);

// Runs a piece of work; an error it raises goes to the default error box. True when it ran
// through.
bool executa(const std::function<void()>& work);

// The text of the exception being handled (inside a catch block).
QString textodoerro();

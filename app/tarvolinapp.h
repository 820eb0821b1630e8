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

    // Runs the message loop until the program ends; returns the exit status.
    static int exec();
    // Whether that loop runs (tests drive the windows without it).
    static bool running();
};

// Shows an error's text in the default error box.
void mostraerro(const QString& texto);

// Runs a piece of work; an error it raises goes to the default error box. True when it ran
// through.
bool executa(const std::function<void()>& work);

// The text of the exception being handled (inside a catch block).
QString textodoerro();

// The exit status of a start that could not go on.
constexpr int kInicioFalhou = 3;

// Runs a step of the program's start (opening the data, the main window's first activation). An
// error it raises ends the start: its text, led by `lugar` (what the step works on and where) when
// given, is the one message shown, in the system's box after the beep; then every window closes
// and the message loop, when it runs, ends with kInicioFalhou. True when the step ran through.
bool executaInicio(const std::function<void()>& passo, const QString& lugar = QString());

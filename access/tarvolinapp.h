#pragma once

#include <QApplication>
#include <functional>

namespace tv {
class DataGrid;
class DbError;
class GridModel;
} // namespace tv

// The application object. An error that a handler lets through is shown (mostraexcecao), and the
// program goes on.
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

// Shows the error being handled (inside a catch block): a command that lost the connection to the
// database server is told so in the system's box, in plain words; any other error goes to the
// default error box with its own text.
void mostraexcecao();

// Tells the user in the system's box, after the beep, that `oque` failed and why. Notices that come
// while one is open are not shown: they would only repeat it.
void avisafalha(const QString& oque, const tv::DbError& erro, QWidget* janela = nullptr);

// Binds a list to its grid (tv::bindGrid); a list that cannot read its rows says so once in the
// system's box.
void ligalista(tv::DataGrid* grade, tv::GridModel* modelo);

// Runs a piece of work; an error it raises is shown (mostraexcecao). True when it ran through.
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

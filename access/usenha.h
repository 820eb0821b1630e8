#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class Tfrmsenha;
}

// The login dialog: a login name and password that must belong to a user holding the access code
// `acesso`. One attempt per dialog: the first "ENTER - Ok" closes it whatever the answer. The
// caller sets `acesso`, runs exec() and reads `autorizado`, `quem` and `nomequem` before deleting
// the form (it does not delete itself, so that the outcome can be read).
class Tfrmsenha : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmsenha(QWidget* parent = nullptr);
    ~Tfrmsenha() override;

    int acesso = 0;
    bool autorizado = false;
    int quementrou = 0, quemfez = 0, quem = 0;
    QString nomequemfez, nomequementrou, nomequem;

    void FormCreate();
    // Checks the typed name and password against the users holding `acesso`, then closes. A
    // database error propagates and leaves the dialog open.
    void btokClick();
    void edtuserEnter(QWidget* sender);
    void edtuserExit(QWidget* sender);
    void edtuserKeyDown(int& key, Qt::KeyboardModifiers shift);
    void edtsenhaKeyDown(int& key, Qt::KeyboardModifiers shift);
    void edtuserKeyPress(QChar& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::Tfrmsenha> ui;
};

// Who works the program: the user who logged in at the start and who authorised the last guarded
// operation. The program owns one and hands it to the main window, which reads and sets it.
class Login {
public:
    int quementrou = 0; // the user of the start-up login
    int quemfez = 0;    // the user who authorised the last guarded operation
    int quem = 0;       // the user of the last login (1 for the automatic user, 0 refused)
    QString nomequemfez;
    QString nomequementrou;
    QString nomequem;
    bool pedirsenha = false; // the settings ask for passwords
    bool entrou = false;     // the start-up login has run
    bool autorizado = false;

    // The login dialog for an access code, or the automatic user when `pedir` is false; sets
    // `quem` and `nomequem`.
    bool pedesenha(int acesso, bool pedir);
    // Whether the operation guarded by an access code may go ahead: the user who logged in holds
    // it, or a login for it succeeds. Sets `quemfez` when it may.
    bool autoriza(int acesso);
};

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

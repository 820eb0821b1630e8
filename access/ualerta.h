#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

class QFrame;
class QLabel;
class QToolButton;

namespace Ui {
class Tfrmalerta;
}

// The system's message box: an information box ("1 - Ok") when `qual` is 0, a confirmation box
// ("1 - Ok" and "2 - Cancelar") otherwise. No control takes the focus, so the box itself gets every
// key: ENTER or "1" answer Ok, ESC or "2" answer Cancel, in both modes; any other key does nothing.
// `confirma` is True only when the box closed through "1 - Ok".
//
// The message is shown whole: as designed while it fits the label on one line; otherwise the box
// grows around it, keeping the panels and buttons in their places around the label (see
// ajustaAoTexto).
class Tfrmalerta : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmalerta(QWidget* parent = nullptr);
    ~Tfrmalerta() override;

    bool confirma = false;
    int qual = 0;

    QFrame* Shape1;
    QFrame* Shape2;
    QLabel* lbalerta;
    QToolButton* btok;
    QToolButton* btcancela;

    void FormActivate();
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    void FormKeyPress(QChar& key);
    void btokClick();
    void btcancelaClick();

    // Sizes the box to the text of lbalerta; showing the box does it.
    void ajustaAoTexto();
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::Tfrmalerta> ui;

    // The box as designed, which fits a one-line message.
    struct Desenho {
        QSize janela;
        QRect painelTexto;
        QRect texto;
        QRect painelBotoes;
        QRect ok;
        QRect cancela;
    };
    Desenho desenho_;
};

// Shows `texto` in a new box of mode `qual`, modally, centred over `parent` (the active window
// when none is given), and returns its answer. The box is deleted once control is back in the
// event loop.
bool mostraalerta(const QString& texto, int qual, QWidget* parent = nullptr);

// Shows a message in the system's box over the main window: mode 0 an information box ("1 - Ok"),
// any other mode a confirmation ("1 - Ok" and "2 - Cancelar"). True only when the user chose
// "1 - Ok".
bool mensagem(const QString& texto, int qual);

// The main window, which the system's boxes centre over and the shared routines' dialogs belong to.
// It names itself while it lives; before that (and after) there is none, and a box goes over the
// active window.
void definejanelaprincipal(QWidget* janela);
QWidget* janelaprincipal();

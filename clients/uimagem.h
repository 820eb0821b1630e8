#pragma once

#include <QDialog>
#include <memory>

class QPixmap;

namespace Ui {
class Tfrmimagem;
}

// A client's photograph, stretched to fill a resizable window. The caller sets the picture, runs
// exec() and lets the view go when that returns (it does not delete itself: it may live on the
// stack).
class Tfrmimagem : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmimagem(QWidget* parent = nullptr);
    ~Tfrmimagem() override;

    // The picture shown; a null pixmap leaves the view empty.
    void setFoto(const QPixmap& picture);

    // The view has no focusable control, so the window itself takes the keys.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);

private:
    std::unique_ptr<Ui::Tfrmimagem> ui;
};

#include "clients/uimagem.h"

#include "platform/widgets/keyrouter.h"
#include "ui_uimagem.h"

#include <QPixmap>

Tfrmimagem::Tfrmimagem(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrmimagem>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    tv::KeyRouter::onKeyDown(this,
                             [this](int& key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); });
}

Tfrmimagem::~Tfrmimagem() = default;

void Tfrmimagem::setFoto(const QPixmap& picture) {
    if (picture.isNull())
        ui->foto->clear();
    else
        ui->foto->setPixmap(picture);
}

void Tfrmimagem::FormKeyDown(int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Escape)
        return;
    key = 0;
    close();
}

#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmbuscabanco;
}
namespace tv {
class GridModel;
}

// Finds the bank numbered `codigo` in dm->tblbancos, dropping any filter and ordering by number
// first; true when found, and then it is the table's current record.
bool localizabanco(int codigo);

// The bank lookup window: lists dm->tblbancos by name and lets the user pick one by typing the
// start of its name or of a word of it. It returns nothing itself: on "ENTER - Ok" (or the close
// box) the table stays on the highlighted bank, on "ESC - Voltar" it is left showing no record.
// The caller runs exec() and reads the table; the window does not delete itself, so it may live
// on the stack.
class Tfrmbuscabanco : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmbuscabanco(QWidget* parent = nullptr);
    ~Tfrmbuscabanco() override;

    Ui::Tfrmbuscabanco* ui() const { return ui_.get(); }

    void FormActivate();
    void dbgridpgtoKeyPress(QChar& key);
    void dbgridpgtoKeyDown(int& key);
    void dbgridpgtoDblClick();
    void edtbuscaChange();
    void btokClick();
    void btcancelaClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void centraliza();

    std::unique_ptr<Ui::Tfrmbuscabanco> ui_;
    tv::GridModel* grade_ = nullptr;
};

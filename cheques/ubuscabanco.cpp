#include "cheques/ubuscabanco.h"

#include "access/tarvolinapp.h"
#include "access/ualerta.h"
#include "app/udm.h"
#include "platform/datasource.h"
#include "platform/filter_quoting.h"
#include "platform/gridmodel.h"
#include "platform/lookupsearch.h"
#include "platform/widgets/buttonkeys.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "ui_ubuscabanco.h"

namespace {

tv::Table& bancos() {
    return *dm->tblbancos;
}

// The word search on the name: banks having a word that begins with the text.
QString filtroPalavra(const QString& texto) {
    return "textsearch(" + tv::filterLiteral(texto + "*") + " in banco)";
}

// Drops whatever filter the last user left. Only a table that was filtered is read again (and
// goes to its first record); an unfiltered one keeps its current record.
void tirafiltro(tv::Table& t) {
    if (t.filtered())
        t.setView(t.indexName(), QString(), false);
    else
        t.setFilter(QString());
}

} // namespace

bool localizabanco(int codigo) {
    tv::Table& t = bancos();
    tirafiltro(t);
    t.setIndexName(QString());
    t.open();
    return t.findKey({codigo});
}

Tfrmbuscabanco::Tfrmbuscabanco(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::Tfrmbuscabanco>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());

    tv::forceCase(ui_->edtbusca, tv::LetterCase::Upper);
    connect(ui_->edtbusca, &QLineEdit::textChanged, this, [this] { executa([this] { edtbuscaChange(); }); });
    connect(ui_->btok, &QPushButton::clicked, this, [this] { executa([this] { btokClick(); }); });
    connect(ui_->btcancela, &QPushButton::clicked, this, [this] { executa([this] { btcancelaClick(); }); });

    grade_ = new tv::GridModel(dm->dtsbancos->table(),
                               {{"codigo", "Código", Qt::AlignRight | Qt::AlignVCenter},
                                {"banco", "Nome do Banco"},
                                {"pagina", "Página do Banco"}},
                               this);
    tv::DataGrid* grid = ui_->dbgridpgto;
    ligalista(grid, grade_);
    const int widths[] = {60, 330, 300};
    for (int c = 0; c < grade_->columnCount(); ++c)
        grid->setColumnWidth(c, widths[c]);
    tv::KeyRouter::onKeyDown(
        grid, [this](int& key, Qt::KeyboardModifiers) { executa([&] { dbgridpgtoKeyDown(key); }); });
    tv::KeyRouter::onKeyPress(grid, [this](QChar& key) { executa([&] { dbgridpgtoKeyPress(key); }); });
    connect(grid, &tv::DataGrid::rowsDoubleClicked, this,
            [this] { executa([this] { dbgridpgtoDblClick(); }); });
    tv::armButtonKeys(this, [this] { ui_->btcancela->click(); });
}

Tfrmbuscabanco::~Tfrmbuscabanco() = default;

void Tfrmbuscabanco::FormActivate() {
    tv::Table& t = bancos();
    // The bank the table is on stays current, also when a word search is dropped here.
    const qint64 atual = t.isOpen() ? t.recordKey() : 0;
    tirafiltro(t);
    t.setIndexName("banco");
    t.open();
    if (atual != 0)
        t.gotoRecordKey(atual);
}

void Tfrmbuscabanco::dbgridpgtoKeyPress(QChar& key) {
    const QString texto = tv::typedSearch(ui_->edtbusca->text(), key);
    if (texto != ui_->edtbusca->text())
        ui_->edtbusca->setText(texto); // each change runs the search
    // The characters are the search text's, never the grid's.
    key = QChar();
}

void Tfrmbuscabanco::dbgridpgtoKeyDown(int& key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        ui_->btok->click();
    } else if (key == Qt::Key_Escape) {
        key = 0;
        ui_->btcancela->click();
    }
}

void Tfrmbuscabanco::dbgridpgtoDblClick() {
    ui_->btok->click();
}

void Tfrmbuscabanco::edtbuscaChange() {
    tv::Table& t = bancos();
    const QString texto = ui_->edtbusca->text();
    if (texto.isEmpty()) {
        tirafiltro(t);
        return;
    }
    tv::locateOrWordSearch(t, "banco", texto, filtroPalavra(texto));
}

void Tfrmbuscabanco::btokClick() {
    accept();
}

void Tfrmbuscabanco::btcancelaClick() {
    tv::Table& t = bancos();
    // No bank has this number: the caller finds the table empty and knows that nothing was chosen.
    t.setFilter("codigo=-999");
    t.setFiltered(true);
    reject();
}

void Tfrmbuscabanco::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centraliza();
    executa([this] { FormActivate(); });
    ui_->dbgridpgto->setFocus(Qt::OtherFocusReason);
}

void Tfrmbuscabanco::centraliza() {
    // Over the main window while it is on screen; otherwise Qt's placement (over the parent, or
    // the screen's centre) stands.
    const QWidget* principal = janelaprincipal();
    if (!principal || !principal->isVisible())
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(principal->frameGeometry().center());
    move(frame.topLeft());
}

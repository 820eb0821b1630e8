#include "clients/ubuscacidades.h"

#include "access/tarvolinapp.h"
#include "access/ualerta.h"
#include "app/udm.h"
#include "platform/filter_quoting.h"
#include "platform/gridmodel.h"
#include "platform/lookupsearch.h"
#include "platform/widgets/buttonkeys.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "ui_ubuscacidades.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>

namespace {

const char* const kNaoEncontrado = "O código solicitado não foi encontrado !!";
const char* const kCodigoErrado = "O código da cidade não está correto !!";

// A text between single quotes in a filter, every quote inside it doubled.
// The lookups' outcome: a table that shows no record has an empty name.
bool cidadeEscolhida() {
    return !dm->tblcidades->field("cidade").text().isEmpty();
}

// Runs the lookup window over the cities (narrowed by `filtro` when given); true when a city was
// chosen, which is then the table's current record.
bool escolhecidade(QWidget* parent, const QString& filtro = QString()) {
    Tfrmbuscacidades frm(parent);
    frm.filtro = filtro;
    frm.exec();
    return cidadeEscolhida();
}

} // namespace

Tfrmbuscacidades::Tfrmbuscacidades(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::Tfrmbuscacidades>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());

    tv::forceCase(ui_->edtbusca, tv::LetterCase::Upper);
    connect(ui_->edtbusca, &QLineEdit::textChanged, this, [this] { executa([this] { edtbuscaChange(); }); });
    connect(ui_->btok, &QPushButton::clicked, this, [this] { btokClick(); });
    connect(ui_->btvolta, &QPushButton::clicked, this, [this] { executa([this] { btvoltaClick(); }); });

    tv::DataGrid* grid = ui_->dbgridcfop;
    connect(grid, &tv::DataGrid::rowsDoubleClicked, this, [this] { dbgridcfopDblClick(); });
    tv::KeyRouter::onKeyDown(grid, [this](int& key, Qt::KeyboardModifiers) { dbgridcfopKeyDown(key); });
    tv::KeyRouter::onKeyPress(grid, [this](QChar& key) { dbgridcfopKeyPress(key); });
    ligagrade();
    tv::armButtonKeys(this, [this] { ui_->btvolta->click(); });
}

Tfrmbuscacidades::~Tfrmbuscacidades() = default;

void Tfrmbuscacidades::ligagrade() {
    if (grade_ || !dm)
        return;
    grade_ = new tv::GridModel(*dm->tblcidades, {{"id", "Código"}, {"cidade", "Cidade"}, {"uf", "UF"}}, this);
    ligalista(ui_->dbgridcfop, grade_);
    const int widths[] = {90, 360, 50};
    for (int c = 0; c < grade_->columnCount(); ++c)
        ui_->dbgridcfop->setColumnWidth(c, widths[c]);
}

void Tfrmbuscacidades::FormActivate() {
    tv::Table& t = *dm->tblcidades;
    t.close();
    t.setFilter(QString());
    t.setFiltered(false);
    if (!filtro.isEmpty()) {
        t.setFilter(filtro);
        t.setFiltered(true);
    }
    t.setIndexName("cidade");
    t.open();
    t.first();
}

void Tfrmbuscacidades::dbgridcfopKeyPress(QChar& key) {
    const QString texto = tv::typedSearch(ui_->edtbusca->text(), key);
    if (texto != ui_->edtbusca->text())
        ui_->edtbusca->setText(texto); // each change runs the search
    // The characters are the search text's, never the grid's.
    key = QChar();
}

void Tfrmbuscacidades::dbgridcfopKeyDown(int& key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        ui_->btok->click();
    } else if (key == Qt::Key_Escape) {
        key = 0;
        ui_->btvolta->click();
    }
}

void Tfrmbuscacidades::dbgridcfopDblClick() {
    ui_->btok->click();
}

void Tfrmbuscacidades::edtbuscaChange() {
    tv::Table& t = *dm->tblcidades;
    const QString texto = ui_->edtbusca->text();
    if (texto.isEmpty()) {
        t.setView(t.indexName(), QString(), false);
        return;
    }
    // The filter is parsed by the platform, so a quote only has to be doubled to stay text.
    tv::locateOrWordSearch(t, "cidade", texto, "textsearch(" + tv::filterLiteral(texto) + " in cidade)");
}

void Tfrmbuscacidades::btokClick() {
    accept();
}

void Tfrmbuscacidades::btvoltaClick() {
    tv::Table& t = *dm->tblcidades;
    // No city has this code: the caller finds the table empty and knows that nothing was chosen.
    t.setView(t.indexName(), "id='xxxxxx'", true);
    reject();
}

void Tfrmbuscacidades::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    executa([this] { FormActivate(); });
    ui_->dbgridcfop->setFocus(Qt::OtherFocusReason);
}

bool filtracidade(const QString& nome) {
    tv::Table& t = *dm->tblcidades;
    t.setIndexName("cidade");
    t.setFilter("cidade=" + tv::filterLiteral(nome));
    t.setFiltered(true);
    t.open();
    return t.recordCount() > 1;
}

void copiacidade(const CamposCidade& campos) {
    const tv::Table& t = *dm->tblcidades;
    campos.edtcidade->setText(t.field("cidade").text());
    campos.edtidcidade->setText(t.field("id").text());
    campos.edtuf->setText(t.field("uf").text());
}

void cidadeCodigoEnter(const CamposCidade& campos) {
    const QString codigo = campos.edtidcidade->text();
    if (codigo.isEmpty()) {
        campos.edtcidade->setFocus(Qt::OtherFocusReason);
        return;
    }
    bool achou = false;
    if (codigo == "*") {
        achou = escolhecidade(campos.edtidcidade->window());
    } else {
        tv::Table& t = *dm->tblcidades;
        t.setView("id", QString(), false);
        t.open();
        achou = t.findKey({codigo});
    }
    if (achou) {
        copiacidade(campos);
        campos.edtcnpj->setFocus(Qt::OtherFocusReason);
        return;
    }
    tv::beep();
    mensagem(kNaoEncontrado, 0);
    campos.edtidcidade->clear();
    campos.edtidcidade->setFocus(Qt::OtherFocusReason);
}

void cidadeNomeEnter(const CamposCidade& campos) {
    const QString nome = campos.edtcidade->text();
    if (nome.isEmpty())
        return;
    tv::Table& t = *dm->tblcidades;
    t.setView("cidade", QString(), false);
    t.open();
    if (t.findKey({nome})) {
        if (!filtracidade(nome)) {
            copiacidade(campos);
            campos.edtcnpj->setFocus(Qt::OtherFocusReason);
        } else if (escolhecidade(campos.edtcidade->window(), "cidade=" + tv::filterLiteral(nome))) {
            copiacidade(campos);
        }
        return;
    }
    if (campos.edtidcidade->text().isEmpty())
        return; // a name without a code stays as typed
    tv::beep();
    mensagem(kCodigoErrado, 0);
    campos.edtidcidade->clear();
    campos.edtuf->setFocus(Qt::OtherFocusReason);
}

void cidadeBuscaClick(const CamposCidade& campos) {
    if (escolhecidade(campos.edtidcidade->window()))
        copiacidade(campos);
}

void cidadeCodigoKeyPress(const CamposCidade& campos, QChar& key) {
    if (key == '\r')
        cidadeCodigoEnter(campos);
    const bool aceita = (key >= '0' && key <= '9') || key == '*' || key == '\b';
    if (!aceita)
        key = QChar();
}

void cidadeNomeKeyPress(const CamposCidade& campos, QChar& key) {
    if (key == '\r')
        cidadeNomeEnter(campos);
    if (tv::isRefusedChar(key))
        key = QChar();
}

// The edit forms never shorten what is stored: a record whose every text is as wide as its
// column goes through the cheque form and the client edit form, opened as the user opens them,
// and comes back whole; and no box of either form takes more than its field holds. On SQLite and
// on PostgreSQL.
#include "access/tarvolinapp.h"
#include "app/udm.h"
#include "cheques/ucheque.h"
#include "cheques/uprinc.h"
#include "clients/ubuscacli.h"
#include "clients/ucadcli.h"
#include "platform/widgets/formconventions.h"
#include "schema/tables.h"
#include "tests/common/demoprogram.h"
#include "tests/common/modal.h"
#include "tests/common/storedrows.h"
#include "ui_ubuscacli.h"
#include "ui_ucadcli.h"
#include "ui_ucheque.h"
#include "ui_uprinc.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::DemoProgram;

namespace {

bool isText(const tv::schema::FieldDef& f) {
    return f.type == tv::FieldType::String || f.type == tv::FieldType::FixedString;
}

constexpr char kPictureBytes[] = "picture\0bytes\xff\x01";
const QByteArray kPicture(kPictureBytes, sizeof kPictureBytes - 1); // a zero byte inside

// A cheque of client `codigo` with every text at the width of its column.
QVariantMap fullWidthCheque(int codigo) {
    QVariantMap v;
    for (const tv::schema::FieldDef& f : tv::schema::table("cheque").fields)
        if (isText(f))
            v.insert(f.name, tv::test::fullWidthText(f.name, f.size));
    v.insert("status", "A");
    v.insert("codigo", codigo);
    v.insert("data", QDate::currentDate().addDays(-3));
    v.insert("vencimento", QDate::currentDate().addDays(27));
    v.insert("valor", 1234.56);
    v.insert("movimento", 990001.0);
    v.insert("bom", false);
    v.insert("foto1", kPicture);
    v.insert("foto2", kPicture + "2");
    v.insert("numero", 5);
    v.insert("codigobanco", 341);
    v.insert("cupom", 8);
    return v;
}

// A client with every text at the width of its column, e-mail and web page in lower case as
// their boxes force.
QVariantMap fullWidthClient(int codigo) {
    QVariantMap v;
    for (const tv::schema::FieldDef& f : tv::schema::table("cliente").fields)
        if (isText(f))
            v.insert(f.name,
                     tv::test::fullWidthText(f.name, f.size, f.name == "email" || f.name == "pagina"));
    v.insert("codigo", codigo);
    v.insert("dtnascim", QDate(1980, 5, 17));
    v.insert("datacadastro", QDate(2020, 1, 2));
    v.insert("obs", "PRIMEIRA LINHA\nsegunda linha");
    v.insert("limite", 2500.75);
    v.insert("limitar", true);
    v.insert("foto", kPicture);
    v.insert("cliente", true);
    v.insert("fornecedor", false);
    v.insert("bloqueio", false);
    v.insert("alerta", false);
    v.insert("marca", true);
    v.insert("servico_codigo", 4);
    v.insert("servico_cobrar_taxa", true);
    return v;
}

// The columns whose values differ between two readings of a row, with both values.
QStringList differences(const QVariantMap& before, const QVariantMap& after) {
    QStringList differ;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key()) != it.value())
            differ << QString("%1: \"%2\" became \"%3\"")
                          .arg(it.key(), it.value().toString(), after.value(it.key()).toString());
    return differ;
}

// Leaves out the columns that were meant to change.
QVariantMap without(QVariantMap row, const QStringList& columns) {
    for (const QString& c : columns)
        row.remove(c);
    return row;
}

// Types `count` digits into a box, over its whole text, as a user fills it up.
// Digits alone, but for the first box of the cheque form, which also takes a CMC-7 line of digits
// (read with ENTER, never saved as a document): a document typed with its punctuation there.
void fillUp(QLineEdit* edit, int count) {
    edit->setFocus();
    edit->selectAll();
    QString text(count, '7');
    if (edit->objectName() == QLatin1String("edtcnpj"))
        for (int i = 3; i < count; i += 4)
            text[i] = u'.';
    tv::test::typeInto(edit, text);
}

} // namespace

class TestWidths : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(!tv::test::openModal()); }

    // ENTER on the cheque in the list, a new responsible client typed, ALT+S: only the client and
    // the movement number the save draws change.
    void chequeFormKeepsEveryTextWhole_data() { addBackends(); }
    void chequeFormKeepsEveryTextWhole() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        const tv::schema::TableDef& table = tv::schema::table("cheque");
        tv::test::insertRow(dm->dbdados, table, fullWidthCheque(2));
        const qint64 rid =
            dm->dbdados.selectValue("SELECT rid FROM cheque WHERE movimento = ?", {990001.0}).toLongLong();
        QVERIFY(rid > 0);
        const QVariantMap before = tv::test::storedRow(dm->dbdados, table, rid);

        frmprinc->show();
        frmprinc->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmprinc));
        frmprinc->FormActivate();
        QVERIFY(dm->tblcheque->locate("movimento", 990001.0));
        QString shownDocument;
        auto watch = tv::test::whenModal([&shownDocument](QWidget* modal) {
            auto* form = qobject_cast<Tfrmcheque*>(modal);
            QVERIFY(form);
            QVERIFY(!form->novo);
            Ui::Tfrmcheque& ui = *form->ui();
            shownDocument = ui.edtdocumento->text();
            QCOMPARE(form->focusWidget(), ui.edtcnpj);
            for (int i = 0; i < 7; ++i) // down to the responsible client, past the holder's boxes
                QTest::keyClick(form->focusWidget(), Qt::Key_Down);
            QCOMPARE(form->focusWidget(), ui.edtcodigo);
            tv::test::typeInto(ui.edtcodigo, "3");
            QTest::keyClick(ui.edtcodigo, Qt::Key_Return); // the client look-up
            QCOMPARE(ui.edtcodigo->text(), QString("3"));
            QTest::keyClick(form, Qt::Key_S, Qt::AltModifier); // the button's mnemonic clicks it shortly
            QTRY_VERIFY(form->novo);                           // saved and cleared for the next cheque
            QTest::keyClick(form->focusWidget(), Qt::Key_Escape);
        });
        QTest::keyClick(frmprinc->ui()->DBGridficha, Qt::Key_Return);
        QVERIFY(watch->seen);
        QVERIFY(!watch->leftOpen);
        QCOMPARE(shownDocument, before.value("documento").toString()); // shown whole, 13 in a box of 10

        const QVariantMap after = tv::test::storedRow(dm->dbdados, table, rid);
        QCOMPARE(after.keys(), before.keys());
        QCOMPARE(differences(without(before, {"codigo", "movimento"}), after), QStringList());
        QCOMPARE(after.value("codigo").toInt(), 3);
        QVERIFY(after.value("movimento") != before.value("movimento"));
    }

    // F2 on the client in the client search, F5 switches "Cliente" off, ALT+S: only that flag
    // changes.
    void clientFormKeepsEveryTextWhole_data() { addBackends(); }
    void clientFormKeepsEveryTextWhole() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        const tv::schema::TableDef& table = tv::schema::table("cliente");
        tv::test::insertRow(dm->dbdados, table, fullWidthClient(9001));
        const QVariantMap before = tv::test::storedRow(dm->dbdados, table, 9001);

        Tfrmbuscacli search;
        search.show();
        QVERIFY(QTest::qWaitForWindowActive(&search));
        QVERIFY(dm->tblcli->locate("codigo", 9001));
        QString shownPage;
        auto watch = tv::test::whenModal([&shownPage](QWidget* modal) {
            auto* form = qobject_cast<Tfrmcadcli*>(modal);
            QVERIFY(form);
            Ui::Tfrmcadcli& ui = *form->ui();
            shownPage = ui.edtpagina->text();
            QCOMPARE(form->focusWidget(), ui.edtnome);
            QVERIFY(ui.cbcliente->isChecked());
            QTest::keyClick(ui.edtnome, Qt::Key_F5);
            QVERIFY(!ui.cbcliente->isChecked());
            QTest::keyClick(form, Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(!form->isVisible());
        });
        QTest::keyClick(search.ui()->dbgridforn, Qt::Key_F2);
        QVERIFY(watch->seen);
        QVERIFY(!watch->leftOpen);
        QCOMPARE(shownPage, before.value("pagina").toString()); // shown whole, 80 in a box of 40

        const QVariantMap after = tv::test::storedRow(dm->dbdados, table, 9001);
        QCOMPARE(after.keys(), before.keys());
        QCOMPARE(differences(without(before, {"cliente"}), after), QStringList());
        QCOMPARE(dm->dbdados.fromStorage(after.value("cliente"), tv::FieldType::Boolean).toBool(), false);
    }

    // Each box of the cheque form filled up beyond its field's size keeps at most what the field
    // holds (a box needs no database until ENTER looks something up).
    void chequeBoxesHoldNoMoreThanTheirFields_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");
        for (const auto& [box, field] : {std::pair{"edtcnpj", "cnpj"},
                                         {"edtie", "ie"},
                                         {"edtnome", "nome"},
                                         {"edtendereco", "endereco"},
                                         {"edtbairro", "bairro"},
                                         {"edtcidade", "cidade"},
                                         {"edtfone", "fone"},
                                         {"edtdescricao", "descricao"},
                                         {"edtconta", "conta"},
                                         {"edtagencia", "agencia"},
                                         {"edtdocumento", "documento"},
                                         {"edtbanco", "banco"}})
            QTest::newRow(box) << box << field;
    }
    void chequeBoxesHoldNoMoreThanTheirFields() {
        QFETCH(QString, box);
        QFETCH(QString, field);
        Tfrmcheque form; // new, on no list: the boxes alone
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* edit = form.findChild<QLineEdit*>(box);
        QVERIFY(edit);
        const int size = tv::schema::table("cheque").field(field)->size;
        fillUp(edit, size + 5);
        QVERIFY2(edit->text().size() <= size,
                 qPrintable(QString("%1 typed into a field of %2").arg(edit->text().size()).arg(size)));
        QVERIFY(tv::typingLimit(edit) > 0);
        QVERIFY(tv::typingLimit(edit) <= size);
    }

    // The same for the client edit form.
    void clientBoxesHoldNoMoreThanTheirFields_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");
        for (const auto& [box, field] : {std::pair{"edtnome", "nome"},
                                         {"edtfantasia", "fantasia"},
                                         {"edtendereco", "endereco"},
                                         {"edtnumero", "numero"},
                                         {"edtcomplemento", "complemento"},
                                         {"edtbairro", "bairro"},
                                         {"edtreferencia", "referencia"},
                                         {"edtcep", "cep"},
                                         {"edtidcidade", "idcidade"},
                                         {"edtcidade", "cidade"},
                                         {"edtuf", "uf"},
                                         {"edtcnpj", "cnpj"},
                                         {"edtie", "ie"},
                                         {"edtim", "im"},
                                         {"edtfone", "fone"},
                                         {"edtemail", "email"},
                                         {"edtcontato", "contato"},
                                         {"edtpagina", "pagina"},
                                         {"edtpai", "pai"},
                                         {"edtmae", "mae"},
                                         {"edtprofissao", "profissao"},
                                         {"edtconjuge", "conjuge"},
                                         {"edtnaturalidade", "naturalidade"}})
            QTest::newRow(box) << box << field;
    }
    void clientBoxesHoldNoMoreThanTheirFields() {
        QFETCH(QString, box);
        QFETCH(QString, field);
        Tfrmcadcli form;
        form.novo = true;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* edit = form.findChild<QLineEdit*>(box);
        QVERIFY(edit);
        const int size = tv::schema::table("cliente").field(field)->size;
        fillUp(edit, size + 5);
        QVERIFY2(edit->text().size() <= size,
                 qPrintable(QString("%1 typed into a field of %2").arg(edit->text().size()).arg(size)));
        QVERIFY(tv::typingLimit(edit) > 0);
        QVERIFY(tv::typingLimit(edit) <= size);
    }
};

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestWidths test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_widths.moc"

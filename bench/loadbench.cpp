/*
 * Runs the load row: the parent starts one child process per workstation on one server database,
 * and each child drives the program's cheque form and main list off screen for a set time,
 * printing one timed line per command. The parent passes the server's address through environment
 * variables, gathers the children's lines into per-command medians and 95th percentiles, then
 * compares the cheques stored with the saves reported and deletes them. The highest key read
 * before the children start separates their rows from the data set's.
 */
#include "bench/loadbench.h"

#include "app/udm.h"
#include "bench/benchserver.h"
#include "bench/measurement.h"
#include "bench/program.h"
#include "cheques/ucheque.h"
#include "cheques/uprinc.h"
#include "platform/table.h"
#include "ui_ucheque.h"
#include "ui_uprinc.h"
#include "util/ufuncoes.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QTextStream>
#include <cmath>
#include <map>
#include <memory>

namespace tv::bench {

namespace {

// Every load cheque's document starts with this prefix, which is how the parent counts the
// children's rows.
const QString kPrefix = QStringLiteral("L");

void fillCheque(Ui::Tfrmcheque& ui, int workstation, int serial) {
    const QDate today = QDate::currentDate();
    ui.edtcnpj->setText("123.456.789-09");
    ui.edtie->setText("1234567");
    ui.edtnome->setText(QString("ESTACAO %1 SILVA").arg(workstation));
    ui.edtendereco->setText("RUA DAS PALMEIRAS 100");
    ui.edtbairro->setText("CENTRO");
    ui.edtcidade->setText("CURITIBA");
    ui.edtfone->setText("4133334444");
    // Client codes cycle over 1 to 1000, e.g. serial 1001 uses client 2.
    ui.edtcodigo->setText(QString::number(1 + serial % 1000));
    ui.edtdata->setText(today.toString("dd/MM/yyyy"));
    ui.edtdescricao->setText("VENDA NO BALCAO");
    ui.edtconta->setText("12345-6");
    ui.edtagencia->setText("1234");
    // A letter between the numbers: the duplicate check reads a number without its dashes.
    ui.edtdocumento->setText(QString("%1%2N%3").arg(kPrefix).arg(workstation).arg(serial));
    ui.edtvalor->setText(formatavalor(100.0 + serial));
    // Values rise by one per serial, and due dates fall 30 to 89 days ahead.
    ui.edtvencimento->setText(today.addDays(30 + serial % 60).toString("dd/MM/yyyy"));
    ui.edtcodbanco->setText("1");
    ui.edtbanco->setText("BANCO DO BRASIL");
}

} // namespace

int runLoadChild(const BenchOptions& options) {
    // The parent puts the server's address and password in the environment rather than in the
    // child's arguments.
    const ServerAddress server{
        qEnvironmentVariable("TARVOLIN_PGHOST"), qEnvironmentVariable("TARVOLIN_PGPORT").toInt(),
        qEnvironmentVariable("TARVOLIN_PGUSER"), qEnvironmentVariable("TARVOLIN_PGPASSWORD")};
    DataSet set;
    set.engine = Engine::Postgres;
    set.database = options.loadChildDatabase;
    admin::WorkstationSettings settings;
    settings.local = false;
    settings.serverAddress = server.host;
    settings.port = QString::number(server.port);
    settings.user = server.user;
    settings.password = server.password;
    settings.database = options.loadChildDatabase;
    Program program(settings);
    program.start();
    Tfrmcheque form(frmprinc);
    frmprinc->preparacheque(form, true);
    form.show();
    settle();
    Ui::Tfrmprinc& main = *frmprinc->ui();
    QTextStream out(stdout);
    Stopwatch clock;
    clock.start();
    int serial = 0;
    // The loop checks the clock only between commands, so a command begun near the end still
    // completes and a child can run slightly over.
    while (clock.stop() < options.loadSeconds * 1000.0) {
        fillCheque(*form.ui(), options.loadChildNumber, ++serial);
        settle();
        Stopwatch watch;
        watch.start();
        form.btsalvaClick();
        settle();
        out << "save " << watch.stop() << Qt::endl;
        // Odd serials filter the list by holder SILVA and even ones clear the filter, alternating
        // a narrowed and a full list.
        main.edttitular->setText(serial % 2 ? QStringLiteral("SILVA") : QString());
        watch.start();
        main.btok->click();
        settle();
        out << "filter " << watch.stop() << Qt::endl;
    }
    return 0;
}

LoadResult runLoad(const DataSet& set, const BenchOptions& options) {
    QTextStream(stderr) << "  load: " << options.workstations << " workstations for " << options.loadSeconds
                        << " s on " << set.database << "\n";
    const auto client = set.programClient({});
    // The highest rid before the load; the count and the cleanup take only rows above it.
    const qint64 lastKey = std::llround(client->value("SELECT COALESCE(MAX(rid), 0) FROM cheque").toDouble());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const ServerAddress& server = set.server->address();
    environment.insert("TARVOLIN_PGHOST", server.host);
    environment.insert("TARVOLIN_PGPORT", QString::number(server.port));
    environment.insert("TARVOLIN_PGUSER", server.user);
    environment.insert("TARVOLIN_PGPASSWORD", server.password);
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 1; i <= options.workstations; ++i) {
        auto child = std::make_unique<QProcess>();
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each child reruns this executable with --load-child and its own number; its stderr is
        // forwarded, while stdout is kept for the parent to read.
        child->start(QCoreApplication::applicationFilePath(),
                     {"--load-child", set.database, "--load-number", QString::number(i), "--load-seconds",
                      QString::number(options.loadSeconds)});
        children.push_back(std::move(child));
    }
    std::map<QString, std::vector<double>> times;
    LoadResult result;
    result.workstations = options.workstations;
    result.seconds = options.loadSeconds;
    bool failed = false;
    for (auto& child : children) {
        // A child gets loadSeconds plus five minutes; a timeout or non-zero exit marks the row
        // failed, but its output is still read.
        if (!child->waitForFinished(options.loadSeconds * 1000 + 300000) || child->exitCode() != 0)
            failed = true;
        for (const QString& line :
             QString::fromUtf8(child->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(' ');
            // Lines that are not exactly a command and a time are ignored.
            if (parts.size() == 2)
                times[parts[0]].push_back(parts[1].toDouble());
        }
    }
    for (const auto& [command, ms] : times)
        result.commands.append({command, int(ms.size()), median(ms), percentile95(ms)});
    // Saved is the number of "save" lines across all children.
    result.saved = qint64(times["save"].size());
    // Counts rows above lastKey whose document has the prefix; the distinct count checks each has
    // its own movement number.
    const QVariantList stored =
        client
            ->run("SELECT count(*), count(DISTINCT movimento) FROM cheque WHERE rid > ? "
                  "AND documento LIKE ?",
                  {lastKey, kPrefix + "%"})
            .first();
    result.stored = std::llround(stored[0].toDouble());
    result.distinct = std::llround(stored[1].toDouble());
    // The cleanup runs before the checks, so the children's cheques are removed even when a check
    // fails.
    client->run("DELETE FROM cheque WHERE rid > ?", {lastKey});
    require(!failed, "a workstation of the load row failed");
    // Example: 500 save lines need 500 stored rows and 500 distinct movement numbers; a lost or
    // doubled insert or a shared number fails the row.
    require(result.stored == result.saved && result.distinct == result.saved,
            "the load row lost or duplicated cheques or movement numbers");
    return result;
}

} // namespace tv::bench

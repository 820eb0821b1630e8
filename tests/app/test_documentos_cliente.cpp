// Client documents fetched as the program fetches them: the data module on a demo working directory
// made by the admin tool, documents copied from its data area or served over HTTP by a small server
// that this test runs on 127.0.0.1, port 12004, in a thread of its own; and the client search window
// worked with its arrow keys while that server takes its time.
#include "access/tarvolinapp.h"
#include "app/documentos.h"
#include "app/rede.h"
#include "app/udm.h"
#include "clients/ubuscacli.h"
#include "platform/datasource.h"
#include "platform/widgets/datagrid.h"
#include "tests/common/testsupport.h"
#include "ui_ubuscacli.h"
#include "util/ufuncoes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QMutex>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>
#include <stdexcept>

namespace {

// How the test server answers a path.
enum class Modo {
    Normal,   // status, headers and the whole body, then close
    Cortado,  // announces more body than it sends, then closes
    Mudo,     // accepts and never answers
    Gotejando // announces a large body and sends one byte now and then, forever
};

// The defaults give a 404 with an empty body, sent at once with Content-Length; pedido answers any
// path without a route with this default.
struct Resposta {
    Resposta(int s = 404, QByteArray c = {}, Modo m = Modo::Normal, QByteArray h = {}, bool t = true,
             int a = 0)
        : status(s), corpo(std::move(c)), modo(m), cabecalhos(std::move(h)), comTamanho(t), atraso(a) {}
    int status;
    QByteArray corpo;
    Modo modo;
    QByteArray cabecalhos; // extra header lines, each ending in "\r\n"
    bool comTamanho;       // send Content-Length
    int atraso;            // milliseconds before the answer starts (a slow server)
};

} // namespace
// Declared at global scope, outside the anonymous namespace, where this macro must sit, so
// Resposta can be a QTest data column.
Q_DECLARE_METATYPE(Resposta)
namespace {

// One request as the server parsed it; pedidos_ keeps them in arrival order.
struct Pedido {
    QByteArray metodo;
    QByteArray caminho;
    QByteArray userAgent;
    bool abandonado = false; // the client closed the connection before the answer came
};

// A tiny HTTP/1.1 server in its own thread, so that the blocking client of the program can talk
// to it. Paths that it was not told about answer 404.
class ServidorHttp : public QThread {
public:
    explicit ServidorHttp(quint16 porta) : porta_(porta) {}
    // The destructor stops the thread, so dropping servidor_ is enough to close the listening
    // socket.
    ~ServidorHttp() override { para(); }

    // Starts listening; false when the port cannot be taken.
    bool inicia() {
        start();
        // run releases pronto_ right after trying to listen, so this waits until escutando_ holds
        // the outcome.
        pronto_.acquire();
        return escutando_;
    }
    void para() {
        // quit ends the thread's event loop and wait blocks until run returns, which destroys its
        // QTcpServer.
        if (isRunning()) {
            quit();
            wait();
        }
    }
    void responde(const QByteArray& caminho, const Resposta& r) {
        // The lock is needed because the server thread reads rotas_ while a test writes it; a
        // second call for a path replaces the first answer.
        QMutexLocker l(&mutex_);
        rotas_[caminho] = r;
    }
    void esquece() {
        QMutexLocker l(&mutex_);
        rotas_.clear();
        pedidos_.clear();
    }
    // Forgets the requests received, keeping the answers.
    void esquecePedidos() {
        QMutexLocker l(&mutex_);
        pedidos_.clear();
    }
    QList<Pedido> pedidos() const {
        QMutexLocker l(&mutex_);
        return pedidos_;
    }

protected:
    void run() override {
        // The QTcpServer is made inside run so it belongs to the server thread, along with every
        // socket and timer made from it.
        QTcpServer servidor;
        escutando_ = servidor.listen(QHostAddress::LocalHost, porta_);
        // Released whether or not listening worked, so inicia never waits forever.
        pronto_.release();
        if (!escutando_)
            return;
        // servidor is the context object, so this handler runs in the server thread's event loop
        // started by exec() below.
        QObject::connect(&servidor, &QTcpServer::newConnection, &servidor, [this, &servidor] {
            while (QTcpSocket* s = servidor.nextPendingConnection())
                atende(s);
        });
        exec();
    }

private:
    void atende(QTcpSocket* s) {
        // Each socket deletes itself once disconnected; buffer is shared with the readyRead
        // handler and lives as long as that handler does.
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            // Once the blank line ending the headers is in, later data is ignored, so at most one
            // request per connection is ever answered.
            if (buffer->contains("\r\n\r\n"))
                return; // one request per connection
            *buffer += s->readAll();
            if (buffer->contains("\r\n\r\n"))
                pedido(s, *buffer);
        });
    }

    void pedido(QTcpSocket* s, const QByteArray& texto) {
        // Only the text before the blank line is parsed; splitting on \n leaves each line its \r,
        // which trimmed removes. Example: "GET /a/ok.txt HTTP/1.1" gives method GET and path
        // /a/ok.txt.
        const QList<QByteArray> linhas = texto.left(texto.indexOf("\r\n\r\n")).split('\n');
        const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
        Pedido p{primeira.value(0), primeira.value(1), {}};
        // Header names are matched in any case; the value is everything after the first colon,
        // trimmed.
        for (const QByteArray& linha : linhas.mid(1))
            if (linha.toLower().startsWith("user-agent:"))
                p.userAgent = linha.mid(linha.indexOf(':') + 1).trimmed();
        Resposta r;
        qsizetype indice;
        {
            // The request is recorded and its answer picked under one lock; indice keeps its place
            // in pedidos_ for the later abandonment mark.
            QMutexLocker l(&mutex_);
            indice = pedidos_.size();
            pedidos_ << p;
            r = rotas_.value(p.caminho, Resposta{});
        }
        // Mudo requests are recorded but never answered, and the socket stays open until the
        // client closes it.
        if (r.modo == Modo::Mudo)
            return;
        if (r.atraso > 0) {
            // The answer comes later, unless the client gives up first (the socket goes with it).
            auto* espera = new QTimer(s);
            espera->setSingleShot(true);
            QObject::connect(espera, &QTimer::timeout, s, [this, s, r] { envia(s, r); });
            // The mark is set only if the timer is still pending at disconnect, meaning the client
            // left first; once the answer is sent the single-shot timer is no longer active, so
            // the server's own close sets nothing.
            QObject::connect(s, &QTcpSocket::disconnected, s, [this, indice, espera] {
                if (!espera->isActive())
                    return;
                QMutexLocker l(&mutex_);
                pedidos_[indice].abandonado = true;
            });
            espera->start(r.atraso);
            return;
        }
        envia(s, r);
    }

    void envia(QTcpSocket* s, const Resposta& r) {
        // Every answer asks the client to close; the reason phrase is always X.
        QByteArray cabeca =
            "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nConnection: close\r\n" + r.cabecalhos;
        if (r.modo == Modo::Gotejando) {
            // Gotejando promises 1,000,000 bytes and then writes one "x" every 400 ms without end;
            // the timer is a child of the socket and goes when it does.
            s->write(cabeca + "Content-Length: 1000000\r\n\r\n");
            auto* gota = new QTimer(s);
            QObject::connect(gota, &QTimer::timeout, s, [s] { s->write("x"); });
            gota->start(400);
            return;
        }
        // Cortado announces 1000 bytes more than it sends: the 31-byte text of baixaarquivo_data
        // goes out announced as 1031, then the connection closes.
        const qsizetype anunciado = r.corpo.size() + (r.modo == Modo::Cortado ? 1000 : 0);
        // Without Content-Length the client can only find the body's end when the connection
        // closes.
        if (r.comTamanho)
            cabeca += "Content-Length: " + QByteArray::number(anunciado) + "\r\n";
        s->write(cabeca + "\r\n" + r.corpo);
        s->disconnectFromHost();
    }

    quint16 porta_;
    QSemaphore pronto_;
    bool escutando_ = false;
    // Mutable so the const pedidos() can lock it.
    mutable QMutex mutex_;
    QHash<QByteArray, Resposta> rotas_;
    QList<Pedido> pedidos_;
};

// The User-Agent every request from the program must carry, checked against each request the
// server records.
const QByteArray kAgente = "Mozilla/4.0, Indy Library (Windows; en-US)";
const QByteArray kUrlBase = "http://127.0.0.1:12004";

// Throws instead of returning empty bytes, so a missing file fails the test rather than matching
// an empty expected body.
QByteArray leArquivo(const QString& nome) {
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + nome.toStdString());
    return f.readAll();
}

void gravaArquivo(const QString& nome, const QByteArray& bytes) {
    // Parent folders are made first; a file that cannot be opened or written in full throws.
    QDir().mkpath(QFileInfo(nome).path());
    QFile f(nome);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + nome.toStdString());
}

QStringList arquivosEm(const QString& dir) {
    // Hidden and system files are listed too, so any leftover partial or temporary file would show
    // in the comparisons.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestDocumentosCliente : public QObject {
    Q_OBJECT

    QTemporaryDir raiz_;
    QString trabalho_;
    QString anterior_;
    QString documentos_; // the documents folder of the data area
    std::unique_ptr<ServidorHttp> servidor_;
    std::unique_ptr<QPlainTextEdit> memo_;
    QMetaObject::Connection memoLigado_; // memo_ shows the data module's client documents

    // Where fetched copies land; init empties it before every test, and several tests check it is
    // empty again at the end.
    QString temp() const { return trabalho_ + "/temp"; }

    // The settings table as the workstation's installer leaves it, read again by the module.
    void configura(bool local, const QString& host = "127.0.0.1", const QString& pastaServidor = "") {
        // The flag is stored in the form toStorage gives for a boolean, and the table is closed
        // and reopened so the new row is read again.
        dm->dblocal.exec("UPDATE path SET local = ?, hostserver = ?, php_pasta = ?",
                         {dm->dblocal.toStorage(local, tv::FieldType::Boolean), host, pastaServidor});
        dm->tblpath->close();
        dm->tblpath->open();
    }

    void obs(int codigo, const QString& texto) {
        dm->dbdados.exec("UPDATE cliente SET obs = ? WHERE codigo = ?", {texto, codigo});
    }

    // Makes the client current as the search window does, by filtering the client table.
    void mostra(int codigo) { dm->tblcli->setView("", QString("codigo = %1").arg(codigo), true); }

    // The same, and waits until the fetch that it starts has given the memo its text.
    bool mostraEEspera(int codigo) {
        // The spy is made before mostra so an early signal is not missed; the result is true only
        // for exactly one arrival within 10 s.
        QSignalSpy chegou(dm->documentos.get(), &BuscaDocumentos::chegou);
        mostra(codigo);
        return chegou.wait(10000) && chegou.size() == 1;
    }

    // Client 7 gets "DOCUMENTO DO CLIENTE 7", so the memo's text tells which client's document
    // came.
    static QByteArray documentoDe(int codigo) { return "DOCUMENTO DO CLIENTE " + QByteArray::number(codigo); }

    // Every client's document, answered by the server only after `atraso` milliseconds.
    void documentosLentos(int atraso) {
        // Every client gets a route, so whichever one the keys stop on has an answer waiting.
        for (const QVariantList& r : dm->dbdados.select("select codigo from cliente")) {
            const int codigo = r.first().toInt();
            servidor_->responde(caminhoDoc(codigo),
                                Resposta{200, documentoDe(codigo), Modo::Normal, {}, true, atraso});
        }
    }

    static int clienteCorrente() { return int(dm->tblcli->field("codigo").asInteger()); }

    // Client 7 gives /pz16-k/dados/documentos/obscli_7.txt; pz16-k is the folder the server path
    // has when PHP_Pasta is empty, as trazdocumentoServidor_data shows.
    static QByteArray caminhoDoc(int codigo, const QByteArray& pasta = "pz16-k") {
        return "/" + pasta + "/dados/documentos/obscli_" + QByteArray::number(codigo) + ".txt";
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<tv::Field*>();
        QVERIFY(raiz_.isValid());
        trabalho_ = raiz_.filePath("trabalho");
        tv::test::makeDemo(trabalho_, false);
        documentos_ = trabalho_ + "/dados/dados/documentos";
        // The demo must hold client 1's document, which the local rows and
        // buscaSoComPesquisaAberta read.
        QVERIFY(QFile::exists(documentos_ + "/obscli_1.txt"));
        servidor_ = std::make_unique<ServidorHttp>(12004);
        QVERIFY2(servidor_->inicia(), "port 12004 of 127.0.0.1 is taken");

        anterior_ = QDir::currentPath();
        // The work directory is made current before Tdm is built; cleanupTestCase restores the old
        // one after deleting dm.
        QVERIFY(QDir::setCurrent(trabalho_));
        dm = new Tdm;
        dm->DataModuleCreate();
        dm->tblcli->open();
        memo_ = std::make_unique<QPlainTextEdit>();
    }

    void cleanupTestCase() {
        memo_.reset();
        delete dm;
        QDir::setCurrent(anterior_);
        servidor_.reset();
    }

    void init() {
        servidor_->esquece();
        // Cancels any fetch left by the previous test so its answer cannot reach this test's memo.
        dm->documentos->cancela();
        dm->pesquisa_cli = false;
        // Reconnected every time because semMemoApagaACopia breaks the link; disconnecting an
        // already broken connection does nothing.
        QObject::disconnect(memoLigado_);
        memoLigado_ =
            QObject::connect(dm, &Tdm::documentocliente, memo_.get(), &QPlainTextEdit::setPlainText);
        // A marker, so a test can tell whether the memo was touched at all.
        memo_->setPlainText("texto anterior");
        // Every test starts in local mode; the server tests switch with configura(false).
        configura(true);
        for (const QString& f : arquivosEm(temp()))
            QFile::remove(temp() + "/" + f);
    }

    // ---- baixaarquivo ----

    void baixaarquivo_data() {
        QTest::addColumn<QByteArray>("caminho");
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("chega");

        const QByteArray texto = "Cliente antigo.\r\nPaga em dia.\r\n";
        QTest::newRow("200 com corpo") << QByteArray("/a/ok.txt") << Resposta{200, texto} << true;
        QTest::newRow("200 sem Content-Length")
            << QByteArray("/a/fim.txt") << Resposta{200, texto, Modo::Normal, {}, false} << true;
        QTest::newRow("404") << QByteArray("/a/nada.txt") << Resposta{404, "Not Found"} << false;
        QTest::newRow("500 com corpo") << QByteArray("/a/erro.txt") << Resposta{500, "falhou"} << false;
        // A 200 with no body counts as not arrived, just like the error statuses.
        QTest::newRow("200 vazio") << QByteArray("/a/vazio.txt") << Resposta{200, {}} << false;
        QTest::newRow("302 não seguido")
            << QByteArray("/a/redir.txt")
            << Resposta{302, "movido", Modo::Normal, "Location: " + kUrlBase + "/a/alvo.txt\r\n"} << false;
        QTest::newRow("corpo cortado")
            << QByteArray("/a/cortado.txt") << Resposta{200, texto, Modo::Cortado} << false;
    }

    void baixaarquivo() {
        QFETCH(QByteArray, caminho);
        QFETCH(Resposta, resposta);
        QFETCH(bool, chega);
        servidor_->responde(caminho, resposta);
        // The redirect target has a route, so a followed redirect would show up as a request for
        // /a/alvo.txt and fail the path check below.
        servidor_->responde("/a/alvo.txt", Resposta{200, "o destino do redirecionamento"});
        // One folder per row, named from the path's hash, so rows never see each other's files.
        const QString pasta = raiz_.filePath("baixa_" + QString::number(qHash(caminho)));
        QVERIFY(QDir().mkpath(pasta));
        const QString alvo = pasta + "/doc.txt";
        // A stale file at the target must be replaced on success and be gone on failure, never
        // left with its old contents.
        gravaArquivo(alvo, "cópia velha de outro cliente");

        // The :: prefix picks the free function rather than this test slot of the same name.
        QCOMPARE(::baixaarquivo(kUrlBase + caminho, alvo), chega);

        QCOMPARE(QFile::exists(alvo), chega);
        if (chega)
            QCOMPARE(leArquivo(alvo), resposta.corpo);
        QCOMPARE(arquivosEm(pasta), chega ? QStringList{"doc.txt"} : QStringList{}); // no partial file
        // Qt may send a request again when the server closed before it read the answer; what
        // matters is that only the document's own path was asked for (no redirect followed).
        const QList<Pedido> pedidos = servidor_->pedidos();
        QVERIFY(!pedidos.isEmpty());
        for (const Pedido& p : pedidos) {
            QCOMPARE(p.metodo, QByteArray("GET"));
            QCOMPARE(p.caminho, caminho);
            QCOMPARE(p.userAgent, kAgente);
        }
    }

    void baixaarquivoServidorMudo() {
        servidor_->responde("/a/mudo.txt", Resposta{200, {}, Modo::Mudo});
        const QString pasta = raiz_.filePath("mudo");
        QVERIFY(QDir().mkpath(pasta));
        QElapsedTimer relogio;
        relogio.start();
        QVERIFY(!::baixaarquivo(kUrlBase + "/a/mudo.txt", pasta + "/doc.txt"));
        // The server accepted and went quiet: the request gives up after 3 s without progress.
        QVERIFY2(relogio.elapsed() >= 2500 && relogio.elapsed() < 6000,
                 qPrintable(QString::number(relogio.elapsed())));
        QCOMPARE(arquivosEm(pasta), QStringList{});
        // Exactly one request: nothing is sent again after the stall.
        QCOMPARE(servidor_->pedidos().size(), 1);
    }

    void baixaarquivoLimiteTotal() {
        servidor_->responde("/a/gotas.txt", Resposta{200, {}, Modo::Gotejando});
        const QString pasta = raiz_.filePath("gotas");
        QVERIFY(QDir().mkpath(pasta));
        QElapsedTimer relogio;
        relogio.start();
        QVERIFY(!::baixaarquivo(kUrlBase + "/a/gotas.txt", pasta + "/doc.txt"));
        // Bytes keep coming, so only the 10 s limit on the whole request ends it.
        QVERIFY2(relogio.elapsed() >= 9500 && relogio.elapsed() < 14000,
                 qPrintable(QString::number(relogio.elapsed())));
        QCOMPARE(arquivosEm(pasta), QStringList{});
    }

    void baixaarquivoConexaoRecusada() {
        quint16 porta = 0;
        {
            // A port taken and released at once, so nothing listens on it and the connection is
            // refused.
            QTcpServer livre;
            QVERIFY(livre.listen(QHostAddress::LocalHost));
            porta = livre.serverPort();
        }
        const QString alvo = raiz_.filePath("recusada.txt");
        gravaArquivo(alvo, "velho");
        QElapsedTimer relogio;
        relogio.start();
        QVERIFY(!::baixaarquivo(QString("http://127.0.0.1:%1/x.txt").arg(porta), alvo));
        // A refused connection fails fast, in under 2.5 s, unlike the stalled and trickling
        // servers above.
        QVERIFY(relogio.elapsed() < 2500);
        // The stale file is removed even when no connection is made.
        QVERIFY(!QFile::exists(alvo));
    }

    void baixaarquivoAlvoImpossivel() {
        servidor_->responde("/a/ok.txt", Resposta{200, "texto"});
        QVERIFY(!::baixaarquivo(kUrlBase + "/a/ok.txt", raiz_.filePath("nao/existe/doc.txt")));
        QCOMPARE(servidor_->pedidos().size(), 0); // nothing is asked that could not be kept
        // An empty host fails without leaving a file.
        QVERIFY(!::baixaarquivo("http://:12004/a/ok.txt", raiz_.filePath("semhost.txt")));
        QVERIFY(!QFile::exists(raiz_.filePath("semhost.txt")));
    }

    // ---- tamanhoarquivo, ipdohost ----

    void tamanhoarquivo_data() {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("um byte") << QByteArray("x");
        QTest::newRow("cinco mil bytes") << QByteArray(5000, 'a');
    }

    void tamanhoarquivo() {
        QFETCH(QByteArray, conteudo);
        const QString nome = raiz_.filePath("tamanho.bin");
        gravaArquivo(nome, conteudo);
        // The size in bytes comes back for each row, 0 for the empty file.
        QCOMPARE(::tamanhoarquivo(nome), qint32(conteudo.size()));
    }

    void tamanhoarquivoAusente() {
        const QString nome = raiz_.filePath("nao_existe.bin");
        // A missing file throws runtime_error whose message names the path; if nothing is thrown,
        // QFAIL ends the test.
        try {
            ::tamanhoarquivo(nome);
            QFAIL("no error for a missing file");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(nome), e.what());
        }
    }

    void ipdohost_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("endereco");
        QTest::newRow("endereço") << "127.0.0.1"
                                  << "127.0.0.1";
        QTest::newRow("localhost") << "localhost"
                                   << "127.0.0.1";
        // A name that cannot resolve gives an empty string, not an error.
        QTest::newRow("nome inválido") << "nome com espaço"
                                       << "";
    }

    void ipdohost() {
        QFETCH(QString, host);
        QFETCH(QString, endereco);
        QCOMPARE(::ipdohost(host), endereco);
    }

    void ipdohostVazioEstaMaquina() {
        // An empty host means this machine's own name; when that resolves, the address is IPv4.
        const QString proprio = ::ipdohost(QString());
        QCOMPARE(proprio, ::ipdohost(QHostInfo::localHostName()));
        if (!proprio.isEmpty())
            QCOMPARE(QHostAddress(proprio).protocol(), QAbstractSocket::IPv4Protocol);
    }

    // ---- textodocumento ----

    void textodocumento_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("texto");
        const QString t = QString::fromUtf8("São João\nR$ 5 – ação");
        // Mark, then UTF-8 with CRLF lines: CRLF becomes \n and the final line end is dropped, so
        // the result is t exactly.
        QTest::newRow("UTF-8 com marca") << "\xEF\xBB\xBF" + t.toUtf8().replace("\n", "\r\n") + "\r\n" << t;
        QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
        const QString crlf = QString(t).replace("\n", "\r\n");
        // UTF-16 built by hand from the CRLF text: each code unit as two bytes, low first after
        // the LE mark and high first after the BE mark; every character of t fits in one unit.
        for (QChar c : crlf) {
            le += char(c.unicode() & 0xFF);
            le += char(c.unicode() >> 8);
            be += char(c.unicode() >> 8);
            be += char(c.unicode() & 0xFF);
        }
        QTest::newRow("UTF-16 LE") << le << t;
        QTest::newRow("UTF-16 BE") << be << t;
        // With no mark the bytes are read as single-byte ANSI text, even when they form valid
        // UTF-8, as the row below shows.
        QTest::newRow("ANSI") << QByteArray("S\xE3o Jo\xE3o\r\nR$ 5 \x96 a\xE7\xE3o") << t;
        QTest::newRow("ANSI euro e aspas") << QByteArray("\x80 \x93x\x94") << QString::fromUtf8("€ “x”");
        QTest::newRow("UTF-8 sem marca lido como ANSI")
            << QByteArray("S\xC3\xA3o") << QString::fromUtf8("SÃ£o");
        // A lone CR ends a line too, and the last line end is dropped: a\rb\r gives a\nb.
        QTest::newRow("CR sozinho") << QByteArray("a\rb\r") << "a\nb";
        // Empty lines inside the text are kept.
        QTest::newRow("linhas vazias no meio") << QByteArray("a\r\n\r\nb") << "a\n\nb";
        // A document cut short by a broken transfer shows its broken end as U+FFFD, never drops it.
        const QString substituto(QChar::ReplacementCharacter);
        QTest::newRow("UTF-8 com marca cortado no meio de um caractere")
            << QByteArray("\xEF\xBB\xBFS\xC3") << "S" + substituto;
        // Seven bytes: the mark, a and b as whole units, and one stray byte that becomes a single
        // U+FFFD.
        QTest::newRow("UTF-16 cortado no meio de um caractere") << QByteArray("\xFF\xFE"
                                                                              "a\0b\0c",
                                                                              7)
                                                                << "ab" + substituto;
        // The final unit is the first half of a surrogate pair with its second half cut off.
        QTest::newRow("UTF-16 cortado no meio de um par substituto") << QByteArray("\xFF\xFE"
                                                                                   "a\0\x3D\xD8",
                                                                                   6)
                                                                     << "a" + substituto;
        // A first half followed by an ordinary unit gives U+FFFD, and the text goes on with b.
        QTest::newRow("UTF-16 com metade de um par substituto") << QByteArray("\xFF\xFE"
                                                                              "a\0\x3D\xD8"
                                                                              "b\0",
                                                                              8)
                                                                << "a" + substituto + "b";
        // Big-endian this time: a second half with no first half before it gives U+FFFD.
        QTest::newRow("UTF-16 com a segunda metade sozinha") << QByteArray("\xFE\xFF"
                                                                           "\0a\xDE\x00\0b",
                                                                           8)
                                                             << "a" + substituto + "b";
        // A whole pair gives one character outside the basic plane.
        QTest::newRow("UTF-16 com caractere fora do plano básico")
            << QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6) << QString::fromUtf8("😀");
        // FF FE 00 00 is taken as a UTF-32 LE mark: a is one whole four-byte unit, and b with a
        // single zero byte is a partial unit.
        QTest::newRow("UTF-32 cortado no meio de um caractere")
            << QByteArray("\xFF\xFE\0\0a\0\0\0b\0", 10) << "a" + substituto;
    }

    void textodocumento() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, texto);
        QCOMPARE(::textodocumento(bytes), texto);
    }

    // ---- trazdocumento ----

    void trazdocumentoLocal_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("origem");      // file under the documents folder, "" for none
        QTest::addColumn<QByteArray>("conteudo"); // written to it unless it is the demo's own
        QTest::addColumn<bool>("traz");
        QTest::addColumn<QString>("copia"); // the temporary copy's name

        QTest::newRow("documento do demo") << "obscli_1.txt"
                                           << "" << QByteArray() << true << "obscli_1.txt";
        QTest::newRow("ausente") << "obscli_9999.txt"
                                 << "" << QByteArray() << false << "obscli_9999.txt";
        // An empty document counts as not fetched, and the stale copy is still removed.
        QTest::newRow("vazio") << "obscli_8001.txt"
                               << "obscli_8001.txt" << QByteArray() << false << "obscli_8001.txt";
        // Only the file-name part of nome is used, so this fetches the demo's obscli_1.txt into
        // temp.
        QTest::newRow("só o nome conta") << "../../outra/obscli_1.txt"
                                         << "" << QByteArray() << true << "obscli_1.txt";
        // ".." has no file-name part, so nothing is fetched; with copia empty no stale copy is
        // written or checked.
        QTest::newRow("nome ..") << ".."
                                 << "" << QByteArray() << false << "";
    }

    void trazdocumentoLocal() {
        QFETCH(QString, nome);
        QFETCH(QString, origem);
        QFETCH(QByteArray, conteudo);
        QFETCH(bool, traz);
        QFETCH(QString, copia);
        if (!origem.isEmpty())
            gravaArquivo(documentos_ + "/" + origem, conteudo);
        if (!copia.isEmpty())
            gravaArquivo(temp() + "/" + copia, "cópia velha"); // left from an earlier fetch

        QCOMPARE(::trazdocumento(nome, kPastaDocumentos), traz);

        if (!copia.isEmpty()) {
            // The temporary copy exists exactly when the fetch succeeded, and then matches the
            // source byte for byte.
            QCOMPARE(QFile::exists(temp() + "/" + copia), traz);
            if (traz)
                QCOMPARE(leArquivo(temp() + "/" + copia), leArquivo(documentos_ + "/" + copia));
        }
        if (!origem.isEmpty())
            QFile::remove(documentos_ + "/" + origem);
        // init left local mode on, so no row asks the server.
        QCOMPARE(servidor_->pedidos().size(), 0);
    }

    void trazdocumentoPastaForaDosDados() {
        gravaArquivo(trabalho_ + "/dados/fora.txt", "fora");
        // Folders that climb out or are absolute are refused, even though fora.txt exists in the
        // working tree, and no copy lands in temp.
        QVERIFY(!::trazdocumento("fora.txt", "dados/../"));
        QVERIFY(!::trazdocumento("fora.txt", "/dados"));
        QVERIFY(!QFile::exists(temp() + "/fora.txt"));
    }

    void trazdocumentoServidor_data() {
        QTest::addColumn<QString>("pastaServidor");
        QTest::addColumn<QByteArray>("caminho");
        // An empty PHP_Pasta puts pz16-k in the path; a set one takes its place.
        QTest::newRow("PHP_Pasta vazio") << "" << caminhoDoc(7);
        QTest::newRow("PHP_Pasta definido") << "docs2" << caminhoDoc(7, "docs2");
    }

    void trazdocumentoServidor() {
        QFETCH(QString, pastaServidor);
        QFETCH(QByteArray, caminho);
        configura(false, "127.0.0.1", pastaServidor);
        servidor_->responde(caminho, Resposta{200, "documento do servidor"});

        QVERIFY(::trazdocumento("obscli_7.txt", kPastaDocumentos));

        // The server's text lands in temp under the document's own name.
        QCOMPARE(leArquivo(temp() + "/obscli_7.txt"), QByteArray("documento do servidor"));
        const QList<Pedido> pedidos = servidor_->pedidos();
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos[0].caminho, caminho);
        QCOMPARE(pedidos[0].userAgent, kAgente);
    }

    void trazdocumentoServidorIrresolvel() {
        // A host that cannot resolve: nothing is asked, and the stale copy is removed.
        configura(false, "nome com espaço");
        gravaArquivo(temp() + "/obscli_7.txt", "cópia velha");
        QVERIFY(!::trazdocumento("obscli_7.txt", kPastaDocumentos));
        QVERIFY(!QFile::exists(temp() + "/obscli_7.txt"));
        QCOMPARE(servidor_->pedidos().size(), 0);
    }

    // ---- the notes memo of the client search window ----

    void memoLocal_data() {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("documento"); // written as the client's document unless null
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("notas");
        QTest::addColumn<QString>("memo");

        // Client 1 has the demo's own document, so its notes never show.
        QTest::newRow("documento do demo")
            << 1 << QString() << QByteArray() << "notas que não aparecem"
            << QString::fromUtf8("Cliente desde 2015.\nPrefere pagar com cheque pré-datado para 30 dias.");
        // The trailing CRLF of the ANSI document is dropped in the memo.
        QTest::newRow("documento ANSI") << 2 << "obscli_2.txt" << QByteArray("Jo\xE3o paga \x80 10\r\n") << ""
                                        << QString::fromUtf8("João paga € 10");
        // With no document the notes show instead, CRLF turned into \n.
        QTest::newRow("sem documento: notas") << 3 << QString() << QByteArray() << "LINHA 1\r\nLINHA 2"
                                              << "LINHA 1\nLINHA 2";
        QTest::newRow("sem documento nem notas") << 3 << QString() << QByteArray() << ""
                                                 << "";
        // An empty document also falls back to the notes.
        QTest::newRow("documento vazio: notas")
            << 5 << "obscli_5.txt" << QByteArray() << "SÓ AS NOTAS" << QString::fromUtf8("SÓ AS NOTAS");
    }

    void memoLocal() {
        QFETCH(int, codigo);
        QFETCH(QString, documento);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, notas);
        QFETCH(QString, memo);
        if (!documento.isNull())
            gravaArquivo(documentos_ + "/" + documento, bytes);
        obs(codigo, notas);
        // Documents are fetched only while pesquisa_cli is true, as buscaSoComPesquisaAberta
        // checks.
        dm->pesquisa_cli = true;

        QVERIFY(mostraEEspera(codigo));

        QCOMPARE(memo_->toPlainText(), memo);
        QCOMPARE(arquivosEm(temp()), QStringList{}); // the copy is gone once shown
        if (!documento.isNull())
            QFile::remove(documentos_ + "/" + documento);
    }

    void memoServidor_data() {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("memo");
        const QByteArray texto = "Documento do servidor.\r\nSegunda linha.\r\n";
        QTest::newRow("200") << Resposta{200, texto} << "Documento do servidor.\nSegunda linha.";
        // Every failed fetch, whatever its cause, falls back to the client's notes.
        QTest::newRow("404: notas") << Resposta{404, "Not Found"} << "NOTAS DO CLIENTE";
        QTest::newRow("vazio: notas") << Resposta{200, {}} << "NOTAS DO CLIENTE";
        QTest::newRow("cortado: notas") << Resposta{200, texto, Modo::Cortado} << "NOTAS DO CLIENTE";
        QTest::newRow("redirecionado: notas")
            << Resposta{302, texto, Modo::Normal, "Location: " + kUrlBase + "/a/alvo.txt\r\n"}
            << "NOTAS DO CLIENTE";
    }

    void memoServidor() {
        QFETCH(Resposta, resposta);
        QFETCH(QString, memo);
        configura(false);
        obs(9, "NOTAS DO CLIENTE");
        servidor_->responde(caminhoDoc(9), resposta);
        servidor_->responde("/a/alvo.txt", Resposta{200, "o destino do redirecionamento"});
        dm->pesquisa_cli = true;

        QVERIFY(mostraEEspera(9));

        QCOMPARE(memo_->toPlainText(), memo);
        QCOMPARE(arquivosEm(temp()), QStringList{});
        QVERIFY(!servidor_->pedidos().isEmpty());
        // Each request, retries included, asked for client 9's path and never the redirect target.
        for (const Pedido& p : servidor_->pedidos())
            QCOMPARE(p.caminho, caminhoDoc(9));
    }

    void buscaSoComPesquisaAberta_data() {
        QTest::addColumn<bool>("local");
        QTest::newRow("servidor") << false;
        QTest::newRow("local") << true;
    }

    void buscaSoComPesquisaAberta() {
        QFETCH(bool, local);
        configura(local);
        servidor_->responde(caminhoDoc(1), Resposta{200, "documento"});
        QSignalSpy avisos(dm->dtscli.get(), &tv::DataSource::dataChange);
        // An unfiltered view, five moves and a filter give at least six change notices with the
        // flag off.
        dm->tblcli->setView("", "", false);
        for (int i = 0; i < 5; ++i)
            dm->tblcli->next();
        mostra(1);
        QVERIFY(avisos.size() >= 6);
        // Three pauses go by with no request, no memo change and no copy.
        QTest::qWait(BuscaDocumentos::kPausaMs * 3);
        QCOMPARE(servidor_->pedidos().size(), 0);
        QCOMPARE(memo_->toPlainText(), QString("texto anterior"));
        QCOMPARE(arquivosEm(temp()), QStringList{});

        // With the search window open, the client where the movement stops is fetched, once.
        dm->pesquisa_cli = true;
        avisos.clear();
        QSignalSpy chegou(dm->documentos.get(), &BuscaDocumentos::chegou);
        dm->tblcli->setView("", "", false);
        // Next then prior comes back to client 1 after at least three notices, yet only one fetch
        // arrives: the one where the movement stops.
        dm->tblcli->next();
        dm->tblcli->prior();
        QVERIFY(avisos.size() >= 3);
        QVERIFY(chegou.wait(10000));
        QCOMPARE(chegou.size(), 1);
        if (!local) {
            QCOMPARE(servidor_->pedidos().size(), 1);
            QCOMPARE(servidor_->pedidos().first().caminho, caminhoDoc(1));
        }
        QCOMPARE(dm->tblcli->field("codigo").asInteger(), qint64(1));
        const QString demo =
            QString::fromUtf8("Cliente desde 2015.\nPrefere pagar com cheque pré-datado para 30 dias.");
        // Locally the demo's document shows; from the server, the text routed above.
        QCOMPARE(memo_->toPlainText(), local ? demo : QString("documento"));
        QCOMPARE(arquivosEm(temp()), QStringList{});
    }

    void semMemoApagaACopia() {
        // With no memo connected nothing shows the text, yet the temporary copy is still removed
        // and the memo keeps its marker.
        QObject::disconnect(memoLigado_);
        dm->pesquisa_cli = true;
        QVERIFY(mostraEEspera(1));
        QCOMPARE(arquivosEm(temp()), QStringList{});
        QCOMPARE(memo_->toPlainText(), QString("texto anterior"));
    }

    // ---- the client search window and a slow document server ----

    // Arrow keys through the clients never wait for the server: the memo empties at once, and only
    // the client where the user stopped is fetched, once the movement pauses.
    void setasNaoEsperamPeloDocumento() {
        configura(false);
        // Each answer takes 2.5 s, so any key that waited for the server would stand out in the
        // timing.
        documentosLentos(2500);
        Tfrmbuscacli busca;
        busca.show();
        QVERIFY(QTest::qWaitForWindowActive(&busca));
        // Clears pesquisa_cli on every way out of the test, a failed check included.
        const auto fecha = qScopeGuard([] { dm->pesquisa_cli = false; });
        QPlainTextEdit* memo = busca.ui()->Memo1;
        tv::DataGrid* grade = busca.ui()->dbgridforn;
        const int primeiro = clienteCorrente();
        // Waits out the first fetch, and the next line forgets it, so only the fetches caused by
        // the arrows are counted.
        QTRY_COMPARE_WITH_TIMEOUT(memo->toPlainText().toUtf8(), documentoDe(primeiro), 10000);
        servidor_->esquecePedidos();

        QElapsedTimer relogio;
        qint64 maisLenta = 0;
        // A loaded machine can take longer than the pause over one arrow; the client passed then
        // has really stayed current for the pause, and its fetch may start (and be broken off).
        int paradasLongas = 0;
        for (int i = 0; i < 5; ++i) {
            relogio.start();
            QTest::keyClick(grade, Qt::Key_Down);
            maisLenta = std::max(maisLenta, relogio.elapsed());
            QCOMPARE(memo->toPlainText(), QString()); // nothing of a client left behind
            QCoreApplication::processEvents();        // as between two repeats of a key held down
            // Only the first four moves count: after the fifth the client stays current anyway.
            if (i < 4 && relogio.elapsed() >= BuscaDocumentos::kPausaMs)
                ++paradasLongas;
        }
        // A key that waited for the server would take its 2.5 s.
        QVERIFY2(maisLenta < 1000, qPrintable(QString("%1 ms").arg(maisLenta)));
        const int parou = clienteCorrente();
        QVERIFY(parou != primeiro);

        QTRY_COMPARE_WITH_TIMEOUT(memo->toPlainText().toUtf8(), documentoDe(parou), 10000);
        const QList<Pedido> pedidos = servidor_->pedidos();
        QVERIFY(!pedidos.isEmpty());
        // Each long stop may add one request: with one long stop, up to two requests are allowed.
        if (paradasLongas == 0)
            QCOMPARE(pedidos.size(), 1); // the arrows came faster than the pause: only the last
        else
            QVERIFY2(pedidos.size() <= 1 + paradasLongas, qPrintable(QString::number(pedidos.size())));
        // Whatever came before, the last request is for the client where the arrows stopped.
        QCOMPARE(pedidos.last().caminho, caminhoDoc(parou));
        QCOMPARE(arquivosEm(temp()), QStringList{});
    }

    // A fetch under way when the user moves on is broken off, and its document never shows.
    void buscaUltrapassadaEDescartada() {
        configura(false);
        documentosLentos(2000);
        Tfrmbuscacli busca;
        busca.show();
        QVERIFY(QTest::qWaitForWindowActive(&busca));
        const auto fecha = qScopeGuard([] { dm->pesquisa_cli = false; });
        QPlainTextEdit* memo = busca.ui()->Memo1;
        tv::DataGrid* grade = busca.ui()->dbgridforn;
        QTRY_COMPARE_WITH_TIMEOUT(memo->toPlainText().toUtf8(), documentoDe(clienteCorrente()), 10000);
        servidor_->esquecePedidos();
        QList<QByteArray> mostrados;
        // Records every text the memo shows, to prove the overtaken document never appeared.
        connect(memo, &QPlainTextEdit::textChanged, memo, [&] { mostrados << memo->toPlainText().toUtf8(); });

        QTest::keyClick(grade, Qt::Key_Down);
        const int ultrapassado = clienteCorrente();
        // Waits until the first fetch reaches the server, then moves on while its 2 s answer is
        // still pending.
        QTRY_COMPARE_WITH_TIMEOUT(servidor_->pedidos().size(), 1, 5000); // its fetch is under way
        QTest::keyClick(grade, Qt::Key_Down);
        const int parou = clienteCorrente();
        QVERIFY(parou != ultrapassado);

        QTRY_COMPARE_WITH_TIMEOUT(memo->toPlainText().toUtf8(), documentoDe(parou), 10000);
        QTest::qWait(2500); // past the moment the overtaken answer would have come
        QCOMPARE(memo->toPlainText().toUtf8(), documentoDe(parou));
        QVERIFY(!mostrados.contains(documentoDe(ultrapassado)));
        const QList<Pedido> pedidos = servidor_->pedidos();
        // Exactly two requests: the overtaken one marked abandoned since the client closed before
        // its delayed answer, and the final one answered.
        QCOMPARE(pedidos.size(), 2);
        QCOMPARE(pedidos[0].caminho, caminhoDoc(ultrapassado));
        QVERIFY(pedidos[0].abandonado);
        QCOMPARE(pedidos[1].caminho, caminhoDoc(parou));
        QVERIFY(!pedidos[1].abandonado);
        QCOMPARE(arquivosEm(temp()), QStringList{});
    }

    // Leaving the window before the pause is over asks nothing of the server.
    void fecharAJanelaCancelaABusca() {
        configura(false);
        // Only 10 ms of delay, so any request that did get through would be answered and recorded.
        documentosLentos(10);
        {
            Tfrmbuscacli busca;
            busca.show();
            QVERIFY(QTest::qWaitForWindowActive(&busca));
            QPlainTextEdit* memo = busca.ui()->Memo1;
            QTRY_COMPARE_WITH_TIMEOUT(memo->toPlainText().toUtf8(), documentoDe(clienteCorrente()), 10000);
            servidor_->esquecePedidos();
            // Another client, without an alert notice, chosen with ENTER at once.
            do
                QTest::keyClick(busca.ui()->dbgridforn, Qt::Key_Down);
            while (textobool(dm->tblcli->field("alerta").text()));
            // ENTER chooses the client and closes the window, ending the block that destroys it.
            QTest::keyClick(busca.ui()->dbgridforn, Qt::Key_Return);
            QVERIFY(!busca.isVisible());
        }
        // Four pauses after the window is gone, long enough for a pending fetch to have started.
        QTest::qWait(BuscaDocumentos::kPausaMs * 4);
        QCOMPARE(servidor_->pedidos().size(), 0);
        QCOMPARE(arquivosEm(temp()), QStringList{});
    }

    // A search that lists nobody has no client to fetch for: nothing is asked, the memo is empty.
    void semClienteNadaEBuscado() {
        configura(false);
        documentosLentos(10);
        Tfrmbuscacli busca;
        busca.show();
        QVERIFY(QTest::qWaitForWindowActive(&busca));
        const auto fecha = qScopeGuard([] { dm->pesquisa_cli = false; });
        QPlainTextEdit* memo = busca.ui()->Memo1;
        QTRY_COMPARE_WITH_TIMEOUT(memo->toPlainText().toUtf8(), documentoDe(clienteCorrente()), 10000);
        servidor_->esquecePedidos();

        // Letters typed into the grid search the clients; these match nobody.
        QTest::keyClicks(busca.ui()->dbgridforn, "QXZWY");
        QTRY_VERIFY(!busca.buscaEmEspera()); // the keys search once, when they pause
        QCOMPARE(dm->tblcli->recNo(), 0);
        QTest::qWait(BuscaDocumentos::kPausaMs * 4);
        QCOMPARE(servidor_->pedidos().size(), 0);
        // With no client, the memo is left empty.
        QCOMPARE(memo->toPlainText(), QString());
    }
};

int main(int argc, char** argv) {
    // The tests run under the program's own TarvolinApplication rather than the plain application
    // QTEST_MAIN would create.
    TarvolinApplication app(argc, argv);
    TestDocumentosCliente test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_documentos_cliente.moc"

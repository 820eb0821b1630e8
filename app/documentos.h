#pragma once

// Client documents: the text file per client that the business's other software keeps under the
// data area, brought into the private directory "temp" of the working directory to be shown in
// the client search window's notes memo. How a document is brought and read is here; where it comes
// from, as the settings say, is the data module's (app/udm.h: origemdocumento, trazdocumento,
// Tdm::dtscliDataChange and Tdm::documentocliente).

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>

// The folder of the client documents, relative to the data area.
inline const QString kPastaDocumentos = QStringLiteral("dados/documentos");
// The first folder of document paths on the document server when the settings name none.
inline const QString kPastaServidorPadrao = QStringLiteral("pz16-k");
// The port of the document server on the database server's machine.
constexpr int kPortaDocumentos = 12004;

// The name of a client's document: "obscli_" + the client's code + ".txt".
QString nomedocumento(const QString& codigo);

// Where a document comes from: a file of the data area (local mode) or a path on the document server
// (server mode). Read from the settings on the user-interface thread; what it names can then be
// fetched on any thread.
struct OrigemDocumento {
    bool valida = false; // a name and folder that stay inside the document folders
    bool local = true;
    QString arquivo; // local mode: the document's file
    QString host;    // server mode: the server's host name, resolved when the document is fetched
    QString caminho; // server mode: the document's path on the document server
};

// Brings the document from where `origem` says into the file `alvo`: any earlier copy goes first,
// and an absent or empty document leaves none. Returns whether a copy is there. It blocks while the
// file is copied or the document server answers; `desistiu` as for baixaarquivo.
bool trazdocumentode(const OrigemDocumento& origem, const QString& alvo,
                     const std::function<bool()>& desistiu = {});

// HTTP GET of the document at `url` into the file `alvo`.
bool baixadocumento(const QString& url, const QString& alvo, const std::function<bool()>& desistiu = {});

// The text of a document's bytes: a byte-order mark selects UTF-8, UTF-16 or UTF-32; without one
// the text is Windows-1252, as the business's other software writes it. Lines end in "\n", and a
// final line break is dropped, so the text holds exactly the file's lines. A character cut short
// (a broken transfer) or that cannot be read shows as U+FFFD.
QString textodocumento(const QByteArray& bytes);

// Brings the current client's document for the client search window off the user-interface
// thread, so that moving through the clients never waits for a file share or the document server.
// A document is fetched once the current client has stayed current for a pause; a fetch that the
// user has moved past is dropped (a request to the server is broken off), and only the client last
// asked for is answered. One worker fetches one document at a time, so a server or share that
// hangs holds up only the documents.
class BuscaDocumentos : public QObject {
    Q_OBJECT
public:
    // Longer than the repeat of a key held down, short enough not to be noticed.
    static constexpr int kPausaMs = 250;

    // Where the document of a name comes from, read when its fetch starts (on the user-interface
    // thread), and the file its copy lands in.
    using Origem = std::function<OrigemDocumento(const QString& nome)>;
    using Copia = std::function<QString(const QString& nome)>;

    BuscaDocumentos(Origem origem, Copia copia, QObject* parent = nullptr);
    // Waits for a fetch under way, after telling it to give up.
    ~BuscaDocumentos() override;

    // Client `codigo` is the current client now; its `notas` stand in when it has no document.
    // Whatever was asked before is dropped.
    void pede(const QString& codigo, const QString& notas);
    // No client is wanted any more.
    void cancela();

signals:
    // The text for the client last asked for: its document, or its notes when it has none.
    void chegou(const QString& codigo, const QString& texto);

private:
    void lanca();
    void entrega(quint64 pedido, bool trouxe, const QByteArray& bytes);

    Origem origem_;
    Copia copia_;
    QTimer pausa_;
    QThreadPool trabalhador_;
    std::atomic<quint64> vigente_{0}; // the request wanted now; the worker drops any other
    QString codigo_;
    QString notas_;
};

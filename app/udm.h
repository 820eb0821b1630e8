#pragma once

#include "app/documentos.h"
#include "platform/database.h"
#include "platform/query.h"
#include "platform/session.h"
#include "platform/table.h"

#include <QObject>
#include <memory>

namespace tv {
class DataSource;
}

// The data module: every table, query and connection of the program, shared by all windows.
// Nothing is opened when it is built; DataModuleCreate opens the settings and the main database.
class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(QObject* parent = nullptr);
    ~Tdm() override;

    // Opens the local settings database of the working directory and, as its table `path` says,
    // the main database in a directory or on a server. Stops at the first failure with an error
    // (DbError or ConversionError) whose text says what failed, where (file, folder, server and
    // database) and the error's own text; whatever opened before stays open. Refuses an empty
    // settings table, a local data folder on a network share and a main database that cannot be
    // written. Brings the main database to the newest schema version.
    void DataModuleCreate();

    // How many cheques the main database holds more than once, found when it was opened: until
    // they are resolved, only the cheque form's check refuses a new copy, not the database itself.
    int chequesrepetidos = 0;

    // True while the client search window is in use.
    bool pesquisa_cli = false;

    // On every change of the current client, while the client search window is in use, fetches
    // the client's document for that window's notes memo (documentocliente).
    void dtscliDataChange();
    // Fetches the documents that dtscliDataChange asks for.
    std::unique_ptr<BuscaDocumentos> documentos;

    tv::Session sessao{"sessao"};
    tv::Session slocal{"slocal"};
    tv::Database dbdados{sessao, "banco"};
    tv::Database dblocal{slocal, "dblocal"};

    std::unique_ptr<tv::Table> tblpath;
    std::unique_ptr<tv::Table> tblconfigsenhas;
    std::unique_ptr<tv::Table> tblcheque;
    std::unique_ptr<tv::Table> tblcli;
    std::unique_ptr<tv::Table> tblbancos;
    std::unique_ptr<tv::Table> tblcidades;

    tv::Query qrpath{dblocal};
    tv::Query qrsistema{dbdados};
    tv::Query qru{dbdados};
    tv::Query qrsoma{dbdados};

    // Data sources: each tells its listeners when the current record or its data changes.
    std::unique_ptr<tv::DataSource> dtscheque;
    std::unique_ptr<tv::DataSource> dtscli;
    std::unique_ptr<tv::DataSource> dtsbancos;
    std::unique_ptr<tv::DataSource> dtscidades;
    std::unique_ptr<tv::DataSource> dtspath;

    // The working directory, fixed when the module is built.
    QString workingDir() const { return workingDir_; }

    // Where the settings and the main database are, for the message of a start that fails.
    QString lugarDosDados() const;

signals:
    // The text of the current client for the client search window's notes memo, while that window
    // is in use: empty at once when the current client changes, then the client's document, or
    // the client's notes when there is none, when it comes (see BuscaDocumentos).
    void documentocliente(const QString& texto);

private:
    QString workingDir_;
};

// The single instance.
extern Tdm* dm;

// Where a document of that name lands: the working directory's "temp" folder.
QString copiatemporaria(const QString& nome);

// Where the document `nome` (only its name part counts) of `pasta` (relative to the data area) comes
// from, as the settings table `path` of the data module says; not valid for a name or folder that
// would leave the document folders.
OrigemDocumento origemdocumento(const QString& nome, const QString& pasta);

// Brings the document `nome` (only its name part counts) of `pasta` (relative to the data area)
// into the temporary copy: by a file copy in local mode, by an HTTP GET from the document server
// in server mode, as the settings table `path` of the data module says. Any earlier copy goes
// first; an absent or empty document leaves no copy. Returns whether a copy is there.
bool trazdocumento(const QString& nome, const QString& pasta);

#pragma once

// Client documents: the text file per client that the business's other software keeps under the
// data area, brought into the private directory "temp" of the working directory to be shown in
// the client search window's notes memo (see Tdm::dtscliDataChange).

#include <QByteArray>
#include <QString>

// The folder of the client documents, relative to the data area.
inline const QString kPastaDocumentos = QStringLiteral("dados/documentos");
// The first folder of document paths on the document server when the settings name none.
inline const QString kPastaServidorPadrao = QStringLiteral("pz16-k");
// The port of the document server on the database server's machine.
constexpr int kPortaDocumentos = 12004;

// The name of a client's document: "obscli_" + the client's code + ".txt".
QString nomedocumento(const QString& codigo);

// Where a document of that name lands: the working directory's "temp" folder.
QString copiatemporaria(const QString& nome);

// Brings the document `nome` (only its name part counts) of `pasta` (relative to the data area)
// into the temporary copy: by a file copy in local mode, by an HTTP GET from the document server
// in server mode, as the settings table `path` of the data module says. Any earlier copy goes
// first; an absent or empty document leaves no copy. Returns whether a copy is there.
bool trazdocumento(const QString& nome, const QString& pasta);

// HTTP GET of the document at `url` into the file `alvo`.
bool baixadocumento(const QString& url, const QString& alvo);

// The text of a document's bytes: a byte-order mark selects UTF-8, UTF-16 or UTF-32; without one
// the text is Windows-1252, as the business's other software writes it. Lines end in "\n", and a
// final line break is dropped, so the text holds exactly the file's lines. A character cut short
// (a broken transfer) or that cannot be read shows as U+FFFD.
QString textodocumento(const QByteArray& bytes);

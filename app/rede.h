#pragma once

// Helpers for files and hosts on the network: one blocking HTTP GET into a file, the size of a file
// and the IPv4 address of a host. They stand beside the client documents, which alone fetch over the
// network: QtNetwork is linked here and nowhere below.

#include <QString>
#include <QtGlobal>
#include <functional>

// GETs the URL (plain HTTP) into the target file and returns whether a document arrived: a 2xx
// answer with a non-empty body, received whole. Redirects are not followed. Any existing target
// file is deleted first, and on any failure (name or connection error, error or redirect status,
// empty body, time-out, a body cut short, the caller giving up) no target file is left behind.
// The caller waits: the request runs in a local event loop that keeps user input out. `desistiu`,
// when given, is asked every few milliseconds whether the caller still wants the document (a
// worker thread drops a fetch that the user has moved past).
bool baixaarquivo(const QString& url, const QString& alvo, const std::function<bool()>& desistiu = {});

// The size of the file in bytes (sizes past 2 GiB read as the largest 32-bit value). Throws
// std::runtime_error, with a text for the user, when the file cannot be opened for reading.
qint32 tamanhoarquivo(const QString& nome);

// The first IPv4 address of the host, dotted decimal; this machine's when the name is empty; the
// empty text when the name does not resolve to an IPv4 address. Blocks while resolving.
QString ipdohost(const QString& host);

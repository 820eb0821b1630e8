#pragma once

#include "platform/database.h"

#include <QList>
#include <QString>

namespace tv::admin {

struct UserAccount {
    int code = 0;
    QString name;
    QString login;
    QString password;
    QList<int> accesses; // access codes granted, e.g. 180 (enter) and 181 (delete a cheque)
};

// The program's users and their access rights. The login dialog upper-cases what is typed, so
// logins and passwords are stored upper-case or they could never match.
class UserAccounts {
public:
    explicit UserAccounts(Database& db) : db_(db) {}

    // Adds the user with its access rows in one transaction. A code already in use is refused
    // unless `replace`, which first removes that user and its rights; a login used by another
    // code is always refused. Throws AdminError.
    void add(const UserAccount& user, bool replace);

private:
    Database& db_;
};

} // namespace tv::admin

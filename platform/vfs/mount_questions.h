#pragma once
// The questions a server asks while it is being connected (a password, a user name or a domain; whether
// to trust a host key), put to the user through the modal seam (platform/core/responder.h) and, with no
// responder, in the program's own dialogs. A password is held only in memory, handed to GIO for this one
// mount and never saved, written to a file or logged.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace platform {

enum class Asked { No, Yes };

struct MountCredentials {
    QString user;
    QString domain;
    QString password;
    bool anonymous = false;
};

struct MountPasswordRequest {
    using Answer = std::optional<MountCredentials>; // no value: the user cancelled
    QString location;
    QString message; // the server's own words
    QString user;    // suggested
    QString domain;  // suggested
    Asked askUser = Asked::No;
    Asked askDomain = Asked::No;
    Asked askPassword = Asked::Yes;
    Asked offerAnonymous = Asked::No;
    QWidget* parent = nullptr;
};

struct MountQuestionRequest {
    using Answer = std::optional<int>; // the index of the choice; no value: the user cancelled
    QString location;
    QString message;
    QStringList choices;
    QWidget* parent = nullptr;
};

MountPasswordRequest::Answer askMountPassword(const MountPasswordRequest& request);
MountQuestionRequest::Answer askMountQuestion(const MountQuestionRequest& request);

} // namespace platform

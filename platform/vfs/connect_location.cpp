#include "platform/vfs/connect_location.h"

#include "platform/bridge/error_text.h"
#include "platform/bridge/path_text.h"
#include "platform/vfs/gio_handles.h"
#include "platform/vfs/location.h"
#include "platform/vfs/mount_questions.h"
#include "platform/vfs/network_mounts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <dirent.h>
#include <memory>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(NetworkDrives) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

// What the waiting call and GIO's callbacks share; the callbacks may outlive the wait (a question still
// queued when the user cancels), so they hold it by a shared pointer.
struct MountState {
    QString location; // as the user typed it, for the messages
    QPointer<QWidget> parent;
    bool finished = false;
    GErrorHandle error;
    int questionsOpen = 0;
    int passwordsGiven = 0; // a server that asks again refused the one before
    // This and `progress` point at locals of mountEnclosingVolume() and are null outside its wait,
    // so they are tested before use.
    QEventLoop* loop = nullptr;
    QProgressDialog* progress = nullptr;
};

using SharedState = std::shared_ptr<MountState>;

// Runs `ask` from the event loop, so that the signal handler returns to GIO at once; GIO accepts
// the reply later. The extra reference keeps the operation alive until `ask` has replied, even if
// the wait is over by then.
template <class Ask>
void askLater(GMountOperation* operation, const SharedState& state, Ask ask) {
    ++state->questionsOpen;
    if (state->progress)
        state->progress->hide();
    g_object_ref(operation);
    QMetaObject::invokeMethod(
        qApp,
        [operation, state, ask] {
            ask(operation);
            --state->questionsOpen;
            g_object_unref(operation);
        },
        Qt::QueuedConnection);
}

void onAskPassword(GMountOperation* operation, const char* message, const char* defaultUser,
                   const char* defaultDomain, GAskPasswordFlags flags, gpointer data) {
    const SharedState state = *static_cast<SharedState*>(data);
    MountPasswordRequest request;
    request.location = state->location;
    request.message = QString::fromUtf8(message);
    // Some servers say nothing of a refusal but ask again: the user is told why the question is back.
    if (state->passwordsGiven > 0)
        request.message = Texts::tr("The server did not accept the login. Check the user name and the password.") +
                          QStringLiteral("\n\n") + request.message;
    request.user = QString::fromUtf8(defaultUser);
    request.domain = QString::fromUtf8(defaultDomain);
    const auto asked = [flags](GAskPasswordFlags flag) { return (flags & flag) ? Asked::Yes : Asked::No; };
    request.askUser = asked(G_ASK_PASSWORD_NEED_USERNAME);
    request.askDomain = asked(G_ASK_PASSWORD_NEED_DOMAIN);
    request.askPassword = asked(G_ASK_PASSWORD_NEED_PASSWORD);
    request.offerAnonymous = asked(G_ASK_PASSWORD_ANONYMOUS_SUPPORTED);
    request.parent = state->parent;
    askLater(operation, state, [request, state](GMountOperation* op) {
        std::optional<MountCredentials> answer = askMountPassword(request);
        if (!answer) {
            g_mount_operation_reply(op, G_MOUNT_OPERATION_ABORTED);
            return;
        }
        ++state->passwordsGiven;
        if (answer->anonymous) {
            g_mount_operation_set_anonymous(op, TRUE);
        } else {
            g_mount_operation_set_username(op, answer->user.toUtf8().constData());
            g_mount_operation_set_domain(op, answer->domain.toUtf8().constData());
            QByteArray password = answer->password.toUtf8();
            g_mount_operation_set_password(op, password.constData());
            password.fill('\0');
            answer->password.fill(QChar(0));
        }
        // The desktop's keyring is the place to keep passwords; this program keeps none.
        g_mount_operation_set_password_save(op, G_PASSWORD_SAVE_NEVER);
        g_mount_operation_reply(op, G_MOUNT_OPERATION_HANDLED);
    });
}

void onAskQuestion(GMountOperation* operation, const char* message, const char** choices, gpointer data) {
    const SharedState state = *static_cast<SharedState*>(data);
    MountQuestionRequest request;
    request.location = state->location;
    request.message = QString::fromUtf8(message);
    // The list ends with a null pointer; a null list gives no choices.
    for (const char** choice = choices; choice && *choice; ++choice)
        request.choices.append(QString::fromUtf8(*choice));
    request.parent = state->parent;
    askLater(operation, state, [request](GMountOperation* op) {
        const std::optional<int> choice = askMountQuestion(request);
        if (!choice) {
            g_mount_operation_reply(op, G_MOUNT_OPERATION_ABORTED);
            return;
        }
        // GIO takes an index into the list it sent, which is why the request keeps the choices in
        // that order.
        g_mount_operation_set_choice(op, *choice);
        g_mount_operation_reply(op, G_MOUNT_OPERATION_HANDLED);
    });
}

// Ends the mount, successful or not. It owns the SharedState allocated for this call and frees it
// on return.
void onMounted(GObject* file, GAsyncResult* result, gpointer data) {
    std::unique_ptr<SharedState> held(static_cast<SharedState*>(data));
    MountState& state = **held;
    GError* error = nullptr;
    if (!g_file_mount_enclosing_volume_finish(G_FILE(file), result, &error))
        state.error.reset(error);
    state.finished = true;
    // quit() makes exec() in mountEnclosingVolume() return; the loop is null once that wait has
    // ended.
    if (state.loop)
        state.loop->quit();
}

Error failure(const QString& location, const QString& reason) {
    return errorFromText(EIO, Texts::tr("Cannot connect to \"%1\": %2").arg(location, reason));
}

// Makes GIO's text end in a full stop: "Connection refused" becomes "Connection refused.", and
// empty text stays empty.
QString sentence(QString text) {
    text = text.trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

// Waits for an asynchronous mount as if it were a plain call. A server that is already mounted
// counts as success, and a cancel comes back as Error::cancelled() rather than as a message.
Result<void> mountEnclosingVolume(GFile* file, const SharedState& state) {
    GObjectHandle<GMountOperation> operation(g_mount_operation_new());
    GObjectHandle<GCancellable> cancellable(g_cancellable_new());
    // The signal handlers get a pointer to a copy of the shared state that lives as long as the
    // operation does.
    auto* forSignals = new SharedState(state);
    g_signal_connect(operation.get(), "ask-password", G_CALLBACK(onAskPassword), forSignals);
    g_signal_connect(operation.get(), "ask-question", G_CALLBACK(onAskQuestion), forSignals);
    // Ties the copy to the operation: it is deleted when the last reference goes, including one
    // held by a queued question.
    g_object_set_data_full(G_OBJECT(operation.get()), "vostrel-state", forSignals,
                           [](gpointer held) { delete static_cast<SharedState*>(held); });

    QEventLoop loop;
    QProgressDialog progress(Texts::tr("Connecting to %1…").arg(state->location), Texts::tr("Cancel"), 0,
                             0, state->parent);
    progress.setWindowTitle(Texts::tr("Connecting"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.cancel(); // QProgressDialog shows itself on construction's timer otherwise
    progress.hide();
    // Cancelling only asks GIO to stop; the loop runs on until onMounted() reports the outcome.
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { g_cancellable_cancel(cancellable.get()); });
    QTimer showProgress;
    showProgress.setSingleShot(true);
    // A mount done within half a second shows no progress dialog, and neither does one that is
    // waiting for an answer at that moment.
    QObject::connect(&showProgress, &QTimer::timeout, [&] {
        if (!state->finished && state->questionsOpen == 0)
            progress.show();
    });
    showProgress.start(500);
    state->loop = &loop;
    state->progress = &progress;

    g_file_mount_enclosing_volume(file, G_MOUNT_MOUNT_NONE, operation.get(), cancellable.get(), onMounted,
                                  new SharedState(state));
    // A quit() before exec() has no effect, so entering the loop after the mount had finished
    // would wait for an end already past.
    if (!state->finished)
        loop.exec();
    state->loop = nullptr;
    state->progress = nullptr;

    if (!state->error)
        return {};
    const GError* error = state->error.get();
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_ALREADY_MOUNTED))
        return {};
    // FAILED_HANDLED is GIO's code for a failure the user has already dealt with, such as a
    // dismissed password dialog, so no second message is due.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_FAILED_HANDLED))
        return Error::cancelled();
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED))
        return failure(state->location, Texts::tr("this session has no virtual file system to mount it "
                                                       "with (%1)")
                                            .arg(sentence(QString::fromUtf8(error->message))));
    return failure(state->location, sentence(QString::fromUtf8(error->message)));
}

// Asks GIO whether the location exists and is a directory. Not found is taken as a final answer;
// other errors are retried up to ten times, 50 ms apart.
Result<void> checkFolder(GFile* file, GFile* root, const QString& shown) {
    GError* error = nullptr;
    GObjectHandle<GFileInfo> info(
        g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, &error));
    // Right after a server was disconnected and connected again, GIO may still hold the old mount's
    // address for a moment; each failed call drops some of it, and asking again reaches the new mount.
    for (int attempt = 0; attempt < 10 && !info && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND);
         ++attempt) {
        // GLib requires the error pointer to be null before it is passed to another call.
        g_clear_error(&error);
        QThread::msleep(50);
        info.reset(g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, &error));
    }
    const QString folder = QLatin1Char('/') + takeGPath(g_file_get_relative_path(root, file));
    if (!info) {
        GErrorHandle held(error);
        if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND))
            return failure(shown, sentence(QString::fromUtf8(error->message)));
    } else if (g_file_info_get_file_type(info.get()) == G_FILE_TYPE_DIRECTORY) {
        return {};
    }
    // Reached both when nothing has that name and when what has it is not a folder.
    return failure(shown, Texts::tr("the server has no folder \"%1\".").arg(folder));
}

// A mount whose backend is still going away (its server's connection was cut, or it was disconnected a
// moment ago) counts as mounted, so mounting again does nothing, while every call on it answers "not
// mounted" until the backend has gone; mounting after that makes a new one.
bool stillGoingAway(GFile* file) {
    GError* error = nullptr;
    GObjectHandle<GFileInfo> info(
        g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, &error));
    GErrorHandle held(error);
    return !info && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_MOUNTED);
}

// Waits `milliseconds` while the windows keep repainting.
void pause(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// When a server is connected again soon after it was disconnected, the FUSE folder answers its first
// calls with "Input/output error" (it still holds the old mount) and may act on the wrong folder while
// it does. Reading the folder until it answers lets that pass before the user's operations reach it.
void settleFuseFolder(const QString& folder) {
    const std::string path = pathToBytes(folder);
    // Forty tries 50 ms apart make about two seconds of pauses at most; after that the caller goes
    // on regardless.
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (DIR* listing = ::opendir(path.c_str())) {
            // Opening may succeed while reading still fails, so one entry has to be read before
            // the folder counts as answering.
            const bool read = ::readdir(listing) != nullptr;
            ::closedir(listing);
            if (read)
                return;
        }
        if (errno != EIO)
            return;
        QThread::msleep(50);
    }
}

} // namespace

Result<ConnectedLocation> connectLocation(const QString& typed, QWidget* parent) {
    const QString uri = TRY(mountLocation(typed));
    const QString shown = typed.trimmed();
    auto state = std::make_shared<MountState>();
    state->location = shown;
    state->parent = parent;

    GObjectHandle<GFile> file(g_file_new_for_uri(uri.toUtf8().constData()));
    // Up to ten seconds for a backend that is going away.
    constexpr int kAttempts = 50;
    constexpr int kAttemptMilliseconds = 200;
    for (int attempt = 1;; ++attempt) {
        TRY_VOID(mountEnclosingVolume(file.get(), state));
        if (attempt == kAttempts || !stillGoingAway(file.get()))
            break;
        pause(kAttemptMilliseconds);
    }

    GError* error = nullptr;
    GObjectHandle<GMount> mount(g_file_find_enclosing_mount(file.get(), nullptr, &error));
    if (!mount) {
        GErrorHandle held(error);
        return failure(shown, sentence(QString::fromUtf8(held->message)));
    }
    GObjectHandle<GFile> root(g_mount_get_root(mount.get()));
    ConnectedLocation connected{takeGPath(g_file_get_path(root.get())), takeGPath(g_file_get_path(file.get()))};
    if (connected.mountPoint.isEmpty())
        return failure(shown, Texts::tr("it is mounted, but the session's FUSE folder, through which this "
                                             "program reaches it, is not there (is gvfsd-fuse running?)."));
    if (connected.folder.isEmpty())
        connected.folder = connected.mountPoint;
    // The mount is of the server; the folder the location names may still not be there.
    TRY_VOID(checkFolder(file.get(), root.get(), shown));
    settleFuseFolder(connected.folder);
    rememberStartFolder(connected.mountPoint, connected.folder);
    return connected;
}

} // namespace platform

#pragma once
// A temporary folder for a test, removed with everything in it when the test ends.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace testing_support {

// The whole content of a file; "<unreadable>" when it cannot be read, so a comparison fails visibly.
inline QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class TempDir {
public:
    TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/vostrel-XXXXXX")) {}

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    std::string bytes(const QString& relative = {}) const {
        return (relative.isEmpty() ? path() : path(relative)).toStdString();
    }

    // Creates a file (and its parent folders) holding `content`; returns its path.
    QString createFile(const QString& relative, const QByteArray& content = {}) const {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return full;
    }

    QString createDir(const QString& relative) const {
        const QString full = path(relative);
        QDir().mkpath(full);
        return full;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace testing_support

#pragma once
// The serializer the workbench creates for one command: the options file,
// and open, save and save-as of projects (.vpk) and libraries (.vlk).
//
// Opening reads the whole file before the open model changes (a refused
// file leaves the open station and the document as they were) and shows
// the reason through the UI seam. Saving writes a temporary file in the
// target's folder that replaces the target only after a complete write; a
// failed save keeps the old file, the model and the document's flags, and
// shows its message through the UI seam.

#include <QString>
#include <QStringList>

#include <stdexcept>

class CStation;

namespace vp {

// Thrown by CVPSerialize::ReadOptions for an options file that exists but
// cannot be read or is not an options file.
class SerializeError : public std::runtime_error {
public:
    explicit SerializeError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace vp

class CVPSerialize {
public:
    CVPSerialize() = default;

    // --- options (programDir()/options.ini) ---
    static QString OptionsFilePath();
    // Reads the options file into the process-wide options object, made
    // with its defaults when there is none. A missing file leaves the
    // defaults; values that do not read keep theirs (a warning on the debug
    // stream). Throws vp::SerializeError, changing nothing, for a file that
    // exists but cannot be read or is not an options file.
    void ReadOptions();
    // Writes the options file (atomically); keys it does not know are kept.
    // False when it could not be written (a warning on the debug stream).
    bool SaveOptions();

    // --- documents ---
    // Reads a project or library into the current station (a bare station is
    // made when there is none, and deleted again when the file is refused).
    // On success the document is the file: path, folder, name, kind, flags
    // (new, modified, compiled, online, downloaded cleared; read-only when
    // the file is not writable or another workbench holds the project's
    // lock); a project's folder is locked ("vp.co"). 1 ok; 0 after showing
    // why ("文件不存在！", "文件已损坏，无法打开！",
    // "文件版本高于当前软件版本，无法打开！").
    int OpenSpecPathVpk(const QString& path);
    // OpenSpecPathVpk, and on success the options remember the folder above
    // the project's folder as the last folder of the open dialog.
    int OpenProject(const QString& path);

    // Write the open document to the project model's current path as a
    // project / a library. Non-zero on success; the document then counts as
    // written (new-project flags cleared).
    int SavePrj();
    int SaveLib();
    // The same after the frame has set the new path, folder and name.
    int SaveasVpk();
    int SaveasVlk();

    // The last message shown (empty after a success), for tests and logs.
    QString LastMessage() const { return m_lastMessage; }

private:
    int save(bool saveAs);
    int refuse(const QString& message);

    QString m_lastMessage;
};

#pragma once
// The link of a compiled project and its output files: the objects of every
// POU the tasks reach become one program image (through the image writer
// the assembler shares), with the task list, data initialisation, symbol
// file, memory image and link map. The link map of the previous link keeps
// function-table slots and tells whether the new image may replace the old
// one by online change.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CObjMemFile;
class CPOU;
class CStation;

namespace vp {
class Layout;
}

namespace vp::compile {

// The link map: what the next link needs of this one (text, one record a
// line).
struct LinkMap {
    quint32 layoutStamp = 0;
    quint32 identity = 0;
    quint32 forceOffset = 0;    // T
    quint32 functionCount = 0;
    std::map<QString, quint32> slotOf;  // functions and external names
    struct Function {
        quint32 offset = 0, size = 0;
    };
    std::map<QString, Function> functions;
    struct Data {
        quint16 area = 0;
        quint32 offset = 0;     // bytes in the area
        int bit = -1;
        quint32 size = 0;
        QString type;           // canonical type text
    };
    std::map<QString, Data> data;      // qualified variable names
    std::map<QString, quint32> literals;
    QStringList tasks;                 // in list order
    bool onlineChange = false;         // this image may replace the previous one online
    std::vector<quint32> taskUpdates;  // per task: 2 kept, 1 new (a download: all 1)
};

QString writeLinkMap(const LinkMap& map);
// False with the line and what is wrong when the text is no link map.
bool readLinkMap(const QByteArray& text, LinkMap& out, QString* error = nullptr);

// The memory image (<name>.tmp): the sections a memory download sends and
// the compile stamp of the model they were made from.
struct MemoryImage {
    QByteArray image, taskList, ioDescription, programInfo, ioConfig;
    QByteArray compileStamp;
};
QByteArray writeMemoryImage(const MemoryImage& m);
bool readMemoryImage(const QByteArray& bytes, MemoryImage& out, QString* error = nullptr);

// The compile stamp of a station for a target code (0 simulator, 5
// controller): SHA-1 of the model as it would be saved, without the
// document's own name, watch lists and breakpoints, then the debug flag and
// the target code.
QByteArray compileStamp(const CStation& station, int targetCode, bool debug);
// The target code a stamp was made for; -1 when it is no stamp.
int stampTarget(const QByteArray& stamp);

struct LinkRequest {
    CStation* station = nullptr;
    const vp::Layout* layout = nullptr;
    int targetCode = 0;         // 0 simulator, 5 controller
    bool debug = false;
    QByteArray compileStamp;
    QByteArray ioConfig;        // from the hardware; empty without
    const LinkMap* previous = nullptr;  // the previous link, when one is known
    QString projectName, projectFile, controllerModel, workbenchVersion;
};

struct LinkResult {
    bool ok = false;
    QStringList errors, warnings;
    QByteArray bootFile, symbolFile, memoryImage;
    LinkMap map;
    quint32 baseIdentity = 0;  // identity of the previous image (0: none known)
    QString refusal;           // why the image may not replace it online (empty when it may)
};

LinkResult linkProject(const LinkRequest& request);

// The object file the code generator filled for the target (0 simulator,
// 5 controller).
CObjMemFile* objectFile(CPOU* pou, int targetCode);

}  // namespace vp::compile

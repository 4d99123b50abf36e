#pragma once
// The device tree configuration file "Target/HardWare/HWLibTree.cfg": the
// items of a device tree level by level, each with its texts, picture and
// two device attributes. The hardware configuration asks for the instance
// before it adds a port under a module; reading the file is a separate step.

#include <QHash>
#include <QList>
#include <QString>

namespace vp {
class SettingsReader;
}

// One item of the tree. The texts are local 8-bit bytes, zero-terminated
// inside their fields; each length field holds the bytes copied, at most
// what the field can count.
struct tagTreeDesc {
    quint8 NameLen;
    char Name[256];
    quint8 Level;  // 0 = top
    quint8 CommentLen;
    char Comment[256];
    quint16 DescLen;
    char Desc[512];
    quint8 PicNameLen;
    char PicName[512];
    quint8 Redundancy;     // 0xFC when the file gives none
    quint8 CompSlaveType;  // 0xFB when the file gives none
};

class QCfgData {
public:
    // The instance; the first call builds the path (empty when the file
    // does not exist) and reads nothing.
    static QCfgData* getInstance();
    // Deletes the instance; the next getInstance looks for the file again.
    static void ReleaseInstance();

    // Reads the file into the item list, appending: 0 read, 1 no file,
    // 2 "ItemNum" missing or below 1, 3 "LevelNum" missing or below 1,
    // 4 an item is malformed (the items before it stay).
    int ReadDevTreeCfg();
    // Writes the items back in the reader's grammar: 0 when the file exists
    // afterwards and could be opened for reading and writing, else 1.
    int SaveDevTreeData();

    const QList<tagTreeDesc*>& Items() const { return m_items; }
    int ItemCount() const { return m_itemCount; }
    int LevelCount() const { return m_levelCount; }
    QString Path() const { return m_path; }

    virtual ~QCfgData();

    static QCfgData* m_pInstance;

private:
    QCfgData();
    QCfgData(const QCfgData&) = delete;
    QCfgData& operator=(const QCfgData&) = delete;

    // Fills one item from the keys numbered index + 1 of the file read into
    // settings: 0 usable, -1 not. levelCounts counts the items per level.
    int AnaDevCfgData(const vp::SettingsReader& settings, const QString& group, tagTreeDesc*& item,
                      QHash<int, int>& levelCounts, int index);

    QList<tagTreeDesc*> m_items;
    int m_itemCount = 0;
    int m_levelCount = 0;
    QString m_path;
};

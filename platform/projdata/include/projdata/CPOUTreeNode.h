#pragma once
// The folder tree of the POUs: three block roots ("程序块", "功能块", "函数")
// with folders (type 1) and POU nodes (type 0). Folders are keyed by their
// node path ("\/程序块\/Motors"), POU nodes by the POU name, the roots by
// their name; keys are upper-cased in the map and kept as written in the
// key list.

#include <projdata/VpCodes.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QDataStream;

class CPOUTreeNode {
public:
    CPOUTreeNode() = default;
    // Deletes the sons and leaves the father's son list.
    ~CPOUTreeNode();
    CPOUTreeNode(const CPOUTreeNode&) = delete;
    CPOUTreeNode& operator=(const CPOUTreeNode&) = delete;

    // The separator between the names of a node path: backslash and slash
    // together ("\\/程序块\\/Motors").
    static QString PathSeparator() { return QStringLiteral("\\/"); }

    QString GetNodeName() const { return m_name; }
    void SetNodeName(const QString& name) { m_name = name; }
    QString GetNodePath() const { return m_path; }
    void SetNodePath(const QString& path) { m_path = path; }
    // 0 POU, 1 folder.
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    // The father only (null at a block root); AddSon links both ways.
    CPOUTreeNode* GetFather() const { return m_father; }
    void SetFather(CPOUTreeNode* father) { m_father = father; }
    QList<CPOUTreeNode*>& GetSonList() { return m_sons; }
    const QList<CPOUTreeNode*>& GetSonList() const { return m_sons; }
    void AddSon(CPOUTreeNode* son, int pos = -1);
    // Unlinks a son (not deleted).
    bool RemoveSon(CPOUTreeNode* son);
    // The topmost ancestor (a block root), or this node.
    CPOUTreeNode* GetRoot();
    // Steps up to the topmost ancestor (0 at a block root).
    int GetDepth() const;

private:
    QString m_name;
    QString m_path;
    int m_type = vp::TreeNodeType::Pou;
    CPOUTreeNode* m_father = nullptr;
    QList<CPOUTreeNode*> m_sons;
};

class CPouFoderContainer {
public:
    // The deepest a node may lie below its block root. The tree is freed,
    // saved and shown recursively, so a stream with a deeper node is
    // refused, and no folder is made where a POU inside it would lie deeper.
    static constexpr int kMaxDepth = 64;

    CPouFoderContainer();
    ~CPouFoderContainer();
    CPouFoderContainer(const CPouFoderContainer&) = delete;
    CPouFoderContainer& operator=(const CPouFoderContainer&) = delete;

    CPOUTreeNode* GetProgramRoot() const { return m_roots[0]; }
    CPOUTreeNode* GetFBRoot() const { return m_roots[1]; }
    CPOUTreeNode* GetFunRoot() const { return m_roots[2]; }
    CPOUTreeNode* GetMainProgramNode() const { return m_mainProgram ? m_mainProgram : m_roots[0]; }
    void SetMainProgramNode(CPOUTreeNode* node) { m_mainProgram = node; }

    QStringList& KeyList() { return m_keys; }
    const QStringList& KeyList() const { return m_keys; }
    QMap<QString, CPOUTreeNode*>& NodeMap() { return m_map; }
    const QMap<QString, CPOUTreeNode*>& NodeMap() const { return m_map; }
    QStringList& FolderPathList() { return m_folderPaths; }
    const QStringList& FolderPathList() const { return m_folderPaths; }

    CPOUTreeNode* FindNode(const QString& key) const;
    // A POU node below father, entered under the POU name (an existing entry
    // of that key is replaced in the map).
    CPOUTreeNode* AddPouNode(const QString& name, CPOUTreeNode* father);
    // A folder below father, keyed by its path (father's path + "\/" + name);
    // null when the father already holds a folder of that name or the folder
    // would lie kMaxDepth deep (a POU inside it would lie deeper).
    CPOUTreeNode* AddFolder(const QString& name, CPOUTreeNode* father);
    // Removes a node (POU name or folder path) with its subtree from the tree
    // and the keys; a block root is never removed.
    bool RemoveNode(const QString& key);
    // Renames a POU node (empty path: oldName is its key) or the folder at
    // path; a folder's path ends in the upper-cased new name and the paths of
    // the folders below it follow. 0 done, 1 not found, 2 new name in use.
    int ModNodeName(const QString& newName, const QString& oldName, const QString& path);

    void save(QDataStream& s) const;
    bool load(QDataStream& s);
    void swap(CPouFoderContainer& other);

private:
    void Reset();
    void ForgetSubtree(CPOUTreeNode* node);

    CPOUTreeNode* m_roots[3] = {nullptr, nullptr, nullptr};
    CPOUTreeNode* m_mainProgram = nullptr;
    QStringList m_keys;
    QMap<QString, CPOUTreeNode*> m_map;
    QStringList m_folderPaths;
};

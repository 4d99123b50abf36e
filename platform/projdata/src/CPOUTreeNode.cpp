/*
 * Holds the project tree: nodes that own their sons, and a container with three fixed block roots
 * for programs, function blocks and functions. The container finds nodes through a map that files
 * roots and POUs by name but folders by full path, with parallel lists of keys and folder paths.
 * Adding, renaming and removing must therefore change the tree, the map and the lists together.
 * Saving flattens the tree in preorder, and loading rebuilds it aside and replaces the old one
 * only when all checks have passed.
 */
#include <projdata/CPOUTreeNode.h>

#include <projdata/ProjectStream.h>
#include <projdata/NameKey.h>

#include <QDataStream>
#include <QHash>

namespace {

QString key(const QString& text)
{
    return vp::nameKey(text);
}

// Name before the first "(" (tree texts carry "(PRG)" and the like).
QString stripSuffix(const QString& name)
{
    const int open = name.indexOf(QLatin1Char('('));
    // "Main(PRG)" gives "Main"; a text that begins with "(" has its bracket at 0 and is kept
    // whole.
    return open > 0 ? name.left(open) : name;
}

// Lists a father ahead of its sons. The saved form depends on this order, because each node names
// its father by an index already read.
void preorder(CPOUTreeNode* node, QList<CPOUTreeNode*>& out)
{
    out.append(node);
    for (CPOUTreeNode* son : node->GetSonList())
        preorder(son, out);
}

}  // namespace

// --- CPOUTreeNode -----------------------------------------------------------------

CPOUTreeNode::~CPOUTreeNode()
{
    // The sons are moved out and lose their father link first. Otherwise each son's destructor
    // would remove itself from the very list being walked.
    QList<CPOUTreeNode*> sons;
    sons.swap(m_sons);
    for (CPOUTreeNode* son : qAsConst(sons)) {
        son->m_father = nullptr;
        delete son;
    }
    if (m_father)
        m_father->m_sons.removeAll(this);
}

// Takes ownership of the son and detaches it from an earlier father. A position below 0 or past
// the end appends. A node that is already a son here keeps its place, whatever position is given.
void CPOUTreeNode::AddSon(CPOUTreeNode* son, int pos)
{
    if (!son || son == this)
        return;
    if (son->m_father && son->m_father != this)
        son->m_father->RemoveSon(son);
    son->m_father = this;
    if (m_sons.contains(son))
        return;
    if (pos < 0 || pos > m_sons.size())
        m_sons.append(son);
    else
        m_sons.insert(pos, son);
}

// Only detaches the node; it is not deleted, so the caller has to own it or add it elsewhere.
bool CPOUTreeNode::RemoveSon(CPOUTreeNode* son)
{
    if (!m_sons.removeAll(son))
        return false;
    if (son->m_father == this)
        son->m_father = nullptr;
    return true;
}

CPOUTreeNode* CPOUTreeNode::GetRoot()
{
    CPOUTreeNode* node = this;
    while (node->m_father)
        node = node->m_father;
    return node;
}

int CPOUTreeNode::GetDepth() const
{
    // A block root has depth 0, a folder directly below it 1.
    int depth = 0;
    for (const CPOUTreeNode* node = m_father; node; node = node->m_father)
        ++depth;
    return depth;
}

// --- CPouFoderContainer -------------------------------------------------------------

CPouFoderContainer::CPouFoderContainer()
{
    Reset();
}

CPouFoderContainer::~CPouFoderContainer()
{
    for (CPOUTreeNode*& root : m_roots) {
        delete root;
        root = nullptr;
    }
}

// Deletes the whole tree and starts again with the three empty block roots. The constructor runs
// this too, so m_roots must already hold nulls by then. The order of the names fixes what each
// index of m_roots means, and load insists on the same order.
void CPouFoderContainer::Reset()
{
    for (CPOUTreeNode*& root : m_roots) {
        delete root;
        root = nullptr;
    }
    m_keys.clear();
    m_map.clear();
    m_folderPaths.clear();
    m_mainProgram = nullptr;
    const char* const names[3] = {vp::BlockRoot::Programs, vp::BlockRoot::FunctionBlocks, vp::BlockRoot::Functions};
    for (int i = 0; i < 3; ++i) {
        auto* root = new CPOUTreeNode;
        const QString name = QString::fromUtf8(names[i]);
        root->SetNodeName(name);
        root->SetNodePath(CPOUTreeNode::PathSeparator() + name);
        root->SetType(vp::TreeNodeType::Folder);
        m_roots[i] = root;
        m_keys.append(name);
        // A root is filed under its bare name although its path starts with the separator; folders
        // below it are filed under their full path.
        m_map.insert(key(name), root);
    }
}

// Takes a POU or root name, or the full path of a folder. A folder's bare name does not find it.
CPOUTreeNode* CPouFoderContainer::FindNode(const QString& k) const
{
    return m_map.value(key(k));
}

CPOUTreeNode* CPouFoderContainer::AddPouNode(const QString& name, CPOUTreeNode* father)
{
    // Tested before the node is created, so nothing is left over when the call is refused.
    if (!father || key(name).isEmpty())
        return nullptr;
    auto* node = new CPOUTreeNode;
    node->SetNodeName(name);
    node->SetType(vp::TreeNodeType::Pou);
    m_keys.append(name);
    m_map.insert(key(name), node);
    father->AddSon(node);
    return node;
}

CPOUTreeNode* CPouFoderContainer::AddFolder(const QString& name, CPOUTreeNode* father)
{
    // A new folder ends up at depth kMaxDepth - 1 at most. A POU placed in the deepest folder then
    // sits at kMaxDepth, which is the deepest level load accepts.
    if (!father || key(name).isEmpty() || father->GetDepth() + 1 >= kMaxDepth)
        return nullptr;
    // Siblings are compared without their suffix: an existing "Pumps(PRG)" blocks a new "Pumps".
    for (const CPOUTreeNode* son : father->GetSonList())
        if (son->GetType() == vp::TreeNodeType::Folder && key(stripSuffix(son->GetNodeName())) == key(name))
            return nullptr;
    const QString path = father->GetNodePath() + CPOUTreeNode::PathSeparator() + name.trimmed();
    if (m_map.contains(key(path)))
        return nullptr;
    auto* node = new CPOUTreeNode;
    node->SetNodeName(name.trimmed());
    node->SetNodePath(path);
    node->SetType(vp::TreeNodeType::Folder);
    m_keys.append(path);
    m_map.insert(key(path), node);
    m_folderPaths.append(path);
    father->AddSon(node);
    return node;
}

// Drops the map entries, keys and folder paths of a node and everything below it. Must run before
// the nodes are deleted, since it walks the living tree. Entries are found by pointer rather than
// by name, because POUs and folders are filed under different kinds of key.
void CPouFoderContainer::ForgetSubtree(CPOUTreeNode* node)
{
    QList<CPOUTreeNode*> nodes;
    preorder(node, nodes);
    for (CPOUTreeNode* n : qAsConst(nodes)) {
        for (auto it = m_map.begin(); it != m_map.end();) {
            if (it.value() == n) {
                const QString k = it.key();
                for (int i = m_keys.size() - 1; i >= 0; --i)
                    if (key(m_keys.at(i)) == k)
                        m_keys.removeAt(i);
                for (int i = m_folderPaths.size() - 1; i >= 0; --i)
                    if (key(m_folderPaths.at(i)) == k)
                        m_folderPaths.removeAt(i);
                // erase() returns the next entry, so the iterator stays valid; the key was copied
                // above for the same reason.
                it = m_map.erase(it);
            } else {
                ++it;
            }
        }
        if (n == m_mainProgram)
            m_mainProgram = nullptr;
    }
}

bool CPouFoderContainer::RemoveNode(const QString& k)
{
    CPOUTreeNode* node = FindNode(k);
    // The three block roots stay for the life of the tree; other code indexes m_roots without
    // testing for null.
    if (!node || node == m_roots[0] || node == m_roots[1] || node == m_roots[2])
        return false;
    ForgetSubtree(node);
    delete node;  // leaves its father
    return true;
}

// Returns 0 when renamed, 1 for a blank name or an unsuitable node, and 2 when the new name is
// taken. A blank path renames the POU called oldName; otherwise the path picks the folder and
// oldName is ignored.
int CPouFoderContainer::ModNodeName(const QString& newName, const QString& oldName, const QString& path)
{
    if (key(newName).isEmpty())
        return 1;
    if (path.trimmed().isEmpty()) {
        CPOUTreeNode* node = FindNode(oldName);
        if (!node || node->GetType() != vp::TreeNodeType::Pou)
            return 1;
        CPOUTreeNode* other = FindNode(newName);
        // Finding the node itself means that old and new name share a key, so a change of spelling
        // alone is allowed.
        if (other && other != node)
            return 2;
        m_map.remove(key(oldName));
        node->SetNodeName(newName);
        m_map.insert(key(newName), node);
        for (QString& k : m_keys)
            if (key(k) == key(oldName))
                k = newName;
        return 0;
    }

    CPOUTreeNode* node = FindNode(path);
    if (!node || node->GetType() != vp::TreeNodeType::Folder || node == m_roots[0] || node == m_roots[1] ||
        node == m_roots[2])
        return 1;
    // A copy is needed: the loop below rewrites this node's own path first and still needs the old
    // prefix for the folders under it.
    const QString oldPath = node->GetNodePath();
    const int cut = oldPath.lastIndexOf(CPOUTreeNode::PathSeparator());
    // Keeps everything up to and including the last separator and replaces only the last part. The
    // new part is upper-cased in the path, while the node name keeps its spelling.
    const QString newPath = oldPath.left(cut + CPOUTreeNode::PathSeparator().size()) + newName.trimmed().toUpper();
    CPOUTreeNode* other = FindNode(newPath);
    if (other && other != node)
        return 2;
    if (CPOUTreeNode* father = node->GetFather()) {
        for (const CPOUTreeNode* son : father->GetSonList())
            if (son != node && son->GetType() == vp::TreeNodeType::Folder &&
                key(stripSuffix(son->GetNodeName())) == key(newName))
                return 2;
    }
    node->SetNodeName(newName.trimmed());
    // The folder and every folder below it take the new path prefix.
    QList<CPOUTreeNode*> nodes;
    preorder(node, nodes);
    for (CPOUTreeNode* n : qAsConst(nodes)) {
        if (n->GetType() != vp::TreeNodeType::Folder)
            continue;
        const QString before = n->GetNodePath();
        if (!key(before).startsWith(key(oldPath)))
            continue;
        // With an old path of 12 characters, a subfolder path of 17 keeps its last 5 behind the
        // new prefix. For the renamed folder itself the rest is empty, which leaves just newPath.
        const QString after = newPath + before.mid(oldPath.size());
        n->SetNodePath(after);
        if (m_map.value(key(before)) == n) {
            m_map.remove(key(before));
            m_map.insert(key(after), n);
        }
        for (QString& k : m_keys)
            if (key(k) == key(before))
                k = after;
        for (QString& p : m_folderPaths)
            if (key(p) == key(before))
                p = after;
    }
    return 0;
}

// Writes the key and folder lists, the node count, the nodes in preorder and last the index of the
// main program. load reads the same fields in the same order and widths.
void CPouFoderContainer::save(QDataStream& s) const
{
    s << m_keys << m_folderPaths;
    QList<CPOUTreeNode*> nodes;
    for (CPOUTreeNode* root : m_roots)
        preorder(root, nodes);
    QHash<const CPOUTreeNode*, int> index;
    for (int i = 0; i < nodes.size(); ++i)
        index.insert(nodes.at(i), i);
    // The map is turned round to find each node's key. A node without an entry writes an empty
    // key, which load takes as "not in the map".
    QHash<const CPOUTreeNode*, QString> mapKey;
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it)
        mapKey.insert(it.value(), it.key());
    s << qint32(nodes.size());
    for (const CPOUTreeNode* n : qAsConst(nodes))
        s << mapKey.value(n) << n->GetNodeName() << n->GetNodePath() << qint32(n->GetType())
          << qint32(n->GetFather() ? index.value(n->GetFather()) : -1);
    // -1 stands for no main program, and also for one that is not in the tree.
    s << qint32(m_mainProgram ? index.value(m_mainProgram, -1) : -1);
}

// Everything is read into locals, so on failure the container still holds its old tree.
bool CPouFoderContainer::load(QDataStream& s)
{
    QStringList keys, folderPaths;
    // The key and folder lists are counted like every other list.
    for (QStringList* list : {&keys, &folderPaths}) {
        qint32 n = 0;
        if (!vp::readCount(s, n, 4))
            return false;
        for (qint32 i = 0; i < n; ++i) {
            QString text;
            s >> text;
            list->append(text);
        }
    }
    qint32 n = 0;
    if (s.status() != QDataStream::Ok || !vp::readCount(s, n, 20))
        return false;
    QList<CPOUTreeNode*> nodes;
    QVector<int> depths;  // of every node read; a block root is at 0
    QMap<QString, CPOUTreeNode*> map;
    QList<CPOUTreeNode*> roots;
    bool ok = true;
    for (qint32 i = 0; i < n && ok; ++i) {
        QString mk, name, path;
        qint32 type = 0, father = 0;
        s >> mk >> name >> path >> type >> father;
        // A father always comes before its sons, so the tree has no cycle
        // and a node's depth is its father's plus one.
        const int depth = father >= 0 && father < i ? depths.at(father) + 1 : 0;
        // Checked before the node is created, so a bad record leaves nothing to free. A key must
        // be in normalized form, or FindNode could never reach it, and may occur only once.
        if (s.status() != QDataStream::Ok || father < -1 || father >= i || depth > kMaxDepth ||
            (type != vp::TreeNodeType::Pou && type != vp::TreeNodeType::Folder) ||
            (!mk.isEmpty() && (mk != key(mk) || map.contains(mk)))) {
            ok = false;
            break;
        }
        auto* node = new CPOUTreeNode;
        node->SetNodeName(name);
        node->SetNodePath(path);
        node->SetType(type);
        nodes.append(node);
        depths.append(depth);
        // Each node hangs on a root or on an earlier node at once, so deleting the roots is enough
        // to free a partly read tree.
        if (father < 0)
            roots.append(node);
        else
            nodes.at(father)->AddSon(node);
        if (!mk.isEmpty())
            map.insert(mk, node);
    }
    qint32 mainIndex = -1;
    if (ok)
        s >> mainIndex;
    const char* const names[3] = {vp::BlockRoot::Programs, vp::BlockRoot::FunctionBlocks, vp::BlockRoot::Functions};
    // Exactly three roots are accepted, named in the order of m_roots, because the code addresses
    // them by index.
    ok = ok && s.status() == QDataStream::Ok && roots.size() == 3 && mainIndex >= -1 && mainIndex < nodes.size();
    for (int i = 0; ok && i < 3; ++i)
        ok = roots.at(i)->GetNodeName() == QString::fromUtf8(names[i]);
    if (!ok) {
        qDeleteAll(roots);  // each root deletes its subtree
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    for (CPOUTreeNode*& root : m_roots)
        delete root;
    for (int i = 0; i < 3; ++i)
        m_roots[i] = roots.at(i);
    m_keys = keys;
    m_folderPaths = folderPaths;
    m_map = map;
    m_mainProgram = mainIndex >= 0 ? nodes.at(mainIndex) : nullptr;
    return true;
}

// Nodes hold no pointer to their container, so exchanging the root pointers moves whole trees. The
// main program pointer, map and lists must go along, as they refer to those nodes.
void CPouFoderContainer::swap(CPouFoderContainer& other)
{
    for (int i = 0; i < 3; ++i)
        std::swap(m_roots[i], other.m_roots[i]);
    std::swap(m_mainProgram, other.m_mainProgram);
    m_keys.swap(other.m_keys);
    m_map.swap(other.m_map);
    m_folderPaths.swap(other.m_folderPaths);
}

// An LD body read back from the POU exchange file (or from the <ld> of an
// SFC action, entry or exit): networks, rungs, contacts, coils, jumps,
// returns and output branches; boxes and assignment elements are built by
// LDBoxImport.cpp.
//
// The body is built aside: the POU's elements, comment, paper, type and
// selection are taken out first and put back when the import fails, so a
// failure of any kind leaves the POU as it was (a half-built body or a lost
// first network would otherwise be saved with the project).

#include <ladder/CLDPOU.h>
#include <ladder/LDElements.h>

#include "LDImportSupport.h"

#include <base/BoundedRead.h>
#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>

#include <QDomDocument>
#include <QDomElement>
#include <QFile>

namespace {

bool is(const QDomNode& n, const char* tag)
{
    return n.isElement() && n.toElement().tagName().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

// The tag may be in any letter case, but the type attribute must match exactly: type="Box" is not
// taken for a box.
bool isForm(const QDomElement& e, const char* type)
{
    return is(e, "element") && e.attribute(QStringLiteral("type")) == QLatin1String(type);
}

// Only the word counts; "1" or an empty text is false.
bool isTrue(const QString& text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The value of an element's first child node (a text or CDATA section).
QString firstValue(const QDomElement& e)
{
    // An element without children yields an empty string, because a null node has an empty value.
    // Unlike text(), this reads one node and gathers nothing from the ones after it.
    return e.firstChild().nodeValue();
}

// The texts shown in the output window by the rung import.
const char* const kUnknownOutput = "导入的LD输出类元件标识不能识别";
const char* const kNoOutput = "未能导入输出类元件，可能导入文件没有包含输出类元件关键信息";

// A network (at position index) beyond 32 cells across or 16 down, in the
// operation log.
void logCellLimit(CLDPOU* pou, int index)
{
    // The position counts from 0 and is shown from 1, padded to four digits: index 41 gives
    // "00042", cut to "0042". Both strings go into one arg call, so a percent sign in the POU's
    // name is not taken for a placeholder.
    CAppGlobalFunc::WriteOperationLog(QStringLiteral("'%1':网络节点'%2'的横向(纵向)元件数目超过了32(16)个")
                                          .arg(pou->GetPOUShowInfoToWriteLog(), QStringLiteral("000%1").arg(index + 1).right(4)),
                                      102, 1, 1);
}

void showOutputMessage(const char* text)
{
    CAppGlobalFunc::OutputInformation(QString::fromUtf8(text), vp::OutputWindow::SyntaxCheck, true, false,
                                      vp::DisplayMode::Append);
}

}  // namespace

// Looks one level down only. One output beside an enlist with two entries gives 3.
// ImportElementFromXML uses the number twice: more than one under an assign node calls for a
// branch point, and more than one on a box's assign element means outputs that are left out.
int CLDPOU::GetOutputNumFromXML(QDomElement* element)
{
    if (!element)
        return 0;
    int n = 0;
    for (QDomNode c = element->firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (is(c, "output"))
            ++n;
        else if (is(c, "enlist"))
            n += c.childNodes().count();
    }
    return n;
}

// Reads either a file whose root is pou or, when element is given, an SFC action, entry or exit.
// Results: 0 done, 1 no input or an unreadable file, 2 not XML, nested too deeply or a network
// over the cell limits, 3 an empty document, 4 the wrong root or a refused body, 5 done with
// warnings.
int CLDPOU::ImportXMLPOUContent(CLDPOU* pou, const QString& path, QDomElement* element)
{
    if (!pou || (!element && path.isEmpty()))
        return 1;
    QDomDocument document;
    QDomElement source;
    if (element) {
        if (!is(*element, "action") && !is(*element, "entry") && !is(*element, "exit"))
            return 4;
        source = *element;
    } else {
        QByteArray bytes;
        QString tooLarge;
        if (!vp::readImportFile(path, bytes, &tooLarge)) {
            if (!tooLarge.isEmpty())
                CAppGlobalFunc::WriteOperationLog(tooLarge, 102, 1, 1);
            return 1;
        }
        // Exported files are GBK whatever their declaration names. Nesting
        // the DOM tree could not be built and freed with is refused as the
        // parser refuses what is not XML.
        const QString text = vp::local8::decode(bytes);
        // The raw bytes are dropped before the DOM tree is built, so that the two are not held in
        // memory together.
        bytes.clear();
        if (!vp::xmlNestingWithin(text) || !document.setContent(text))
            return 2;
        source = document.documentElement();
        if (source.isNull() || !source.hasChildNodes())
            return 3;
        if (source.tagName().compare(QLatin1String("pou"), Qt::CaseInsensitive) != 0)
            return 4;
    }

    // Take the body out; the import builds a new one in its place.
    struct Saved {
        // While the import runs, these maps hold the old body. The pointers in elements are
        // deleted once the new body stands; a failure hands them back to the POU.
        QMap<int, CLDElement*> elements;
        QMap<int, CLDElement*> directElements;
        QList<CLDElement*> jumps;
        QList<int> selection;
        CLDElement* current = nullptr;
        quint8 chosenPart = 0;
        quint8 chosenPin = 0xFF;
        int selectionNetwork = -1;
        QString comment;
        QString paper;
        QString xmlPaper;
        QSize paperSize;
        QSize viewSize;
        quint8 type = 0;
        QString returnType;
    } saved;
    // The returns above leave the POU untouched. From here on a failing exit has to go through
    // fail, since the old elements are now reachable only through saved. Swapping also leaves the
    // POU's maps empty for the new body.
    saved.elements.swap(pou->m_elements);
    saved.directElements.swap(pou->m_directElements);
    saved.jumps.swap(pou->m_jumps);
    saved.selection = pou->m_selection;
    saved.current = pou->CurrentElement();
    saved.chosenPart = pou->m_nChosenPart;
    saved.chosenPin = pou->m_nChosenPin;
    saved.selectionNetwork = pou->m_nSelectionNetwork;
    saved.comment = pou->m_strComment;
    saved.paper = pou->m_strPaper;
    saved.xmlPaper = pou->GetXMLPaperSize();
    saved.paperSize = pou->m_paperSize;
    saved.viewSize = pou->m_viewSize;
    saved.type = pou->GetPOUType();
    saved.returnType = pou->GetReturnTypeString();
    // The body of a new POU: root, one empty network, its assign node. (The
    // selection stays as it is until the import has succeeded.)
    CLDElement* root = pou->CreateElement(LDRoot);
    root->SetParentID(0);
    root->SetDepth(1);
    CLDElement* firstNetwork = pou->CreateElement(LDNetwork);
    root->AddChild(firstNetwork->GetID(), false);
    CLDElement* firstAssign = pou->CreateElement(LDAssign);
    firstAssign->SetParentID(firstNetwork->GetID());
    firstNetwork->AddChild(firstAssign->GetID(), false);
    pou->CalcRelation();
    // Both members are shared by the recursive calls of ImportElementFromXML. The flag has to
    // start cleared, because it is read after the import to tell code 2 from code 4.
    pou->m_nImportDepth = 0;
    pou->m_bImportTooDeep = false;

    // Deletes the half-built body first and then swaps the old maps back in. After that,
    // saved.elements holds pointers to deleted elements, so the caller has to return at once and
    // must not touch saved again.
    auto fail = [&](int code) {
        qDeleteAll(pou->m_elements);
        pou->m_elements.swap(saved.elements);
        pou->m_directElements.swap(saved.directElements);
        pou->m_jumps.swap(saved.jumps);
        pou->m_selection = saved.selection;
        pou->SetCurrentElement(saved.current);
        pou->m_nChosenPart = saved.chosenPart;
        pou->m_nChosenPin = saved.chosenPin;
        pou->m_nSelectionNetwork = saved.selectionNetwork;
        pou->m_strComment = saved.comment;
        // SetPagesize goes first, and the saved paper fields are then written over whatever it has
        // set.
        if (!saved.paper.isEmpty())
            pou->SetPagesize(saved.paper);
        pou->m_strPaper = saved.paper;
        pou->SetXMLPaperSize(saved.xmlPaper);
        pou->m_paperSize = saved.paperSize;
        pou->m_viewSize = saved.viewSize;
        pou->SetPOUType(saved.type);
        pou->SetReturnTypeString(saved.returnType);
        return code;
    };

    // The new body does not inherit the old paper: this value stands unless a PouPaperSize element
    // replaces it.
    pou->SetPagesize(QStringLiteral("Ax"));
    bool warned = false;
    if (element) {
        // An action, entry or exit has to contain an ld. The first one is read, later ones are
        // passed over, and with none the import fails with 4.
        bool bodyRead = false;
        for (QDomElement c = source.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (is(c, "PouPaperSize")) {
                // Read as in file mode: the exporter writes the paper as text.
                if (!c.text().isEmpty())
                    pou->SetPagesize(firstValue(c));
            } else if (is(c, "ld") && !bodyRead) {
                bodyRead = true;
                const int r = pou->ImportPOULogicContent(&c);
                // 2 from the body import is a failure, 1 only a warning that ends up as result 5.
                // Nesting that is too deep is reported as 2, like a network over the cell limits,
                // and any other refusal as 4.
                if (r == 2)
                    return fail(pou->m_bImportTooDeep ? 2 : 4);
                warned = warned || r == 1;
            }
        }
        if (!bodyRead)
            return fail(4);
    } else {
        for (QDomElement c = source.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (is(c, "PouPaperSize")) {
                pou->SetPagesize(firstValue(c));
            } else if (is(c, "interface")) {
                const QString declaration = firstValue(c);
                // White space before the keyword is no part of it.
                const QString head = declaration.trimmed().toUpper();
                // The order of the tests matters: "FUNCTION_BLOCK FB1" also starts with
                // "FUNCTION", so the longer keyword has to be tried first. The upper-case copy
                // serves these tests only; the return type is parsed from the declaration as
                // written.
                if (head.startsWith(QLatin1String("PROGRAM"))) {
                    pou->SetPOUType(vp::PouType::Program);
                } else if (head.startsWith(QLatin1String("FUNCTION_BLOCK"))) {
                    pou->SetPOUType(vp::PouType::FunctionBlock);
                } else if (head.startsWith(QLatin1String("FUNCTION"))) {
                    pou->SetPOUType(vp::PouType::Function);
                    // The POU type has already been changed at this point; fail puts back the old
                    // type together with the old return type.
                    if (!pou->XMLParseFunRetType(declaration)) {
                        CAppGlobalFunc::OutputInformation(QStringLiteral("不支持导入的函数POU返回值类型"),
                                                          vp::OutputWindow::SyntaxCheck, true, false,
                                                          vp::DisplayMode::Append);
                        return fail(4);
                    }
                }
            } else if (is(c, "ld")) {
                const int r = pou->ImportPOULogicContent(&c);
                if (r == 2)
                    return fail(pou->m_bImportTooDeep ? 2 : 4);
                warned = warned || r == 1;
            }
        }
    }

    pou->CalcRelation();
    // Contacts and coils were read with no more than their names. Their address, comment and KKS
    // texts are derived here, for the whole body at once.
    pou->UpdateForSyncWithVar();
    const QVector<int> networks = pou->Root() ? pou->Root()->Children() : QVector<int>();
    // The cell limits are checked on the finished tree, network by network. Exactly 32 across and
    // 16 down still passes; one network over either limit refuses the whole import.
    for (int i = 0; i < networks.size(); ++i) {
        pou->m_selection.clear();
        pou->SetCurrentElement(pou->GetElement(networks.at(i)));
        if (pou->GetMaxHCount(networks.at(i)) > 32 || pou->GetMaxVCount(networks.at(i)) > 16) {
            logCellLimit(pou, i);
            return fail(2);
        }
    }

    // The new body stands: the old one goes, with what was chosen in it.
    CLDElement* lastChecked = pou->CurrentElement();
    // What may still refer to elements of the old body is let go before those are deleted: the
    // choice, the in-place edit and the search state. lastChecked was read beforehand, so that the
    // current element can be set again afterwards.
    pou->ClearChosenData(false);
    // The in-place edit and a find under way named elements of the old body.
    pou->ClearCurrentEdit();
    pou->SearchState() = tagSearchAndReplace();
    qDeleteAll(saved.elements);
    // Snapshots of the old body cannot be undone into the new one.
    pou->CleanUnReList();
    pou->SetCurrentElement(lastChecked);
    if (CLDElement* newRoot = pou->Root())
        pou->AddEleItemToScene(newRoot, true);
    // 5 still means that the new body is in place, with parts left out that the output has
    // reported.
    return warned ? 5 : 0;
}

// Returns 0 when all was taken, 1 when something was left out with a warning and 2 on failure. A
// failure leaves the networks read so far in the POU; the caller clears them away.
int CLDPOU::ImportPOULogicContent(QDomElement* ld)
{
    CLDElement* root = Root();
    if (!ld || !root)
        return 2;
    // A new body holds one empty network; the imported ones take its place.
    if (const int first = root->GetChildID(0); first > 0) {
        // Taken off the root before it is deleted, so that the root keeps no ID of an element that
        // is gone.
        root->RemoveChild(first);
        DelElementClear(first);
    }
    bool warned = false;
    int imported = 0;
    for (QDomElement c = ld->firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (is(c, "network")) {
            // Checked before the next network is created, so the limit itself is still allowed.
            // Going over it is no failure: the networks read so far stay and the rest is dropped,
            // which the caller reports as a warning.
            if (imported == kMaxNetworks) {
                CAppGlobalFunc::WriteOperationLog(
                    QStringLiteral("'%1':网络节点超过999个，将导入前999个网络节点!").arg(GetPOUShowInfoToWriteLog()), 102, 1,
                    2);
                return 1;
            }
            auto* network = static_cast<CLDNetwork*>(CreateElement(LDNetwork));
            // The parent is given as the constant 1. This relies on the root having that ID; it is
            // the first element created in the emptied body.
            network->SetParentID(1);
            root->AddChild(network->GetID(), false);
            // Each network gets its assign node at once, even if the file has nothing for it. The
            // ldassign form in the file stands for this node, so its contents are read straight
            // into it.
            CLDElement* assign = CreateElement(LDAssign);
            assign->SetParentID(network->GetID());
            network->AddChild(assign->GetID(), false);
            for (QDomElement n = c.firstChildElement(); !n.isNull(); n = n.nextSiblingElement()) {
                if (is(n, "label")) {
                    if (n.hasChildNodes())
                        network->SetLabel(firstValue(n));
                } else if (is(n, "comment")) {
                    if (n.hasChildNodes())
                        network->SetComment(firstValue(n));
                } else if (isForm(n, "ldassign")) {
                    // Starts afresh for each ldassign: an output in one network must not decide
                    // how the branches of another are built.
                    bool outputsSeen = false;
                    const int r = ImportElementFromXML(&n, assign, network, outputsSeen);
                    if (r == 2) {
                        // Nested beyond what a network can hold: said as the
                        // layout check says it, before anything deeper is read.
                        if (m_bImportTooDeep)
                            logCellLimit(this, imported);
                        // imported has not been raised for this network yet, so it is still the
                        // network's position counted from 0, as logCellLimit expects.
                        return 2;
                    }
                    warned = warned || r == 1;
                } else if (is(n, "element")) {
                    // An element of another form directly under a network refuses the body, since
                    // its logic would otherwise be lost unnoticed. Tags other than element are
                    // skipped.
                    return 2;
                }
            }
            ++imported;
        } else if (is(c, "comment")) {
            m_strComment = c.text();
        } else {
            // Under ld only network and comment are known; another tag refuses the body.
            return 2;
        }
    }
    return warned ? 1 : 0;
}

namespace {

// E joined in series to R: R's only child, appended to R's series
// connection, or a new series connection holding R's first child and E.
// A box from an output branch joins only a parallel connection, a contact
// or a box: false otherwise (nothing changed).
bool joinInSeries(CLDPOU* pou, CLDElement* r, CLDElement* e, bool boxFromBranch)
{
    // With A as R's only child, joining B turns R(A) into R(And(A, B)). Joining C then finds the
    // series connection and gives And(A, B, C). Only R's first child is looked at.
    if (r->ChildCount() == 0) {
        e->SetParentID(r->GetID());
        r->AddChild(e->GetID(), false);
        return true;
    }
    CLDElement* f = pou->GetElement(r->GetChildID(0));
    if (f && f->GetKind() == LDAnd) {
        e->SetParentID(f->GetID());
        f->AddChild(e->GetID(), false);
        return true;
    }
    if (!f || (boxFromBranch && f->GetKind() != LDOr && f->GetKind() != LDContact && f->GetKind() != LDBox))
        return false;
    // The new series connection takes the place of F at position 0, then F is added before E, so
    // that the order along the rung is kept.
    CLDElement* s = pou->CreateElement(LDAnd);
    r->RemoveChild(f->GetID());
    r->InsertChild(0, s->GetID());
    s->SetParentID(r->GetID());
    f->SetParentID(s->GetID());
    e->SetParentID(s->GetID());
    s->AddChild(f->GetID(), false);
    s->AddChild(e->GetID(), false);
    return true;
}

// A link is stored on both sides, as the parent's ID in the child and the child's ID in the
// parent, and both have to be set.
void attach(CLDElement* parent, CLDElement* child)
{
    child->SetParentID(parent->GetID());
    parent->AddChild(child->GetID(), false);
}

}  // namespace

// Reads the children of one form into parent, in document order, and calls itself for nested
// series, parallel and branch forms. Returns 0, 1 with a warning or 2 on failure. After a failure
// the elements made so far stay in the POU's map, where the caller's cleanup finds them.
// outputsSeen is passed down through the recursion, so an output deep inside a branch is known to
// the call that builds the branch point.
int CLDPOU::ImportElementFromXML(QDomElement* element, CLDElement* parent, CLDNetwork* network, bool& outputsSeen)
{
    // A form without content is refused as well, so an empty ldand or ldassign fails the import.
    if (!element || !parent || !element->hasChildNodes())
        return 2;
    // A named local, so that it lives on through the recursive calls below; the depth it works
    // with is a member shared by them.
    const ldimport::NestingLevel level(m_nImportDepth, m_bImportTooDeep);
    if (level.tooDeep())
        return 2;
    // A rung with one contact and two outputs gives 2 under an assign node, so a branch point is
    // made with a row for each output. It stays outside the tree until all children are read,
    // because only then is it known whether the branches lead to outputs or hold just boxes.
    const int n = GetOutputNumFromXML(element);
    const bool branches = n > 1 && parent->GetKind() == LDAssign;
    CLDElement* pending = branches ? CreateElement(LDBranches) : nullptr;
    // A new assign node under the pending branch point.
    auto newRow = [&]() {
        CLDElement* row = CreateElement(LDAssign);
        attach(pending, row);
        return row;
    };
    bool warned = false;

    for (QDomElement c = element->firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (is(c, "element")) {
            const QString type = c.attribute(QStringLiteral("type"));
            if (type == QLatin1String("ldand") || type == QLatin1String("ldor")) {
                const bool series = type == QLatin1String("ldand");
                // Series and parallel connections have to alternate: ldand fits under an assign
                // node or an ldor, and ldor under an assign node or an ldand. One directly inside
                // its own kind is refused.
                const bool fits = parent->inherits("CLDAssign") || parent->inherits(series ? "CLDOr" : "CLDAnd");
                if (!fits)
                    return 2;
                CLDElement* node = CreateElement(series ? LDAnd : LDOr);
                attach(parent, node);
                const int r = ImportElementFromXML(&c, node, network, outputsSeen);
                if (r == 2)
                    return 2;
                warned = warned || r == 1;
            } else if (type == QLatin1String("contact")) {
                auto* contact = static_cast<CLDContact*>(CreateElement(LDContact));
                attach(parent, contact);
                for (QDomElement x = c.firstChildElement(); !x.isNull(); x = x.nextSiblingElement()) {
                    // An empty child carries no value and is passed over, so the contact keeps
                    // what it was created with.
                    if (x.text().isEmpty())
                        continue;
                    if (is(x, "negate") && isTrue(x.text()))
                        contact->SetNegated(!contact->IsNegated());
                    else if (is(x, "name"))
                        contact->SetText(x.text());
                }
            } else if (type == QLatin1String("box")) {
                CLDBox* box = nullptr;
                bool negated = false;
                // The parent is handed over and nothing is attached here, unlike the calls below
                // that pass nullptr and place the box themselves.
                const int r = CreateBoxFromXML(&c, parent, box, network, false, negated);
                if (r == 2)
                    return 2;
                warned = warned || r == 1;
            } else if (type == QLatin1String("assign")) {
                // An assignment element on the output side of a rung: the
                // writer puts it there, so the reader takes it back.
                CLDBracket* bracket = nullptr;
                bool negated = false;
                if (CreateBracketFromXML(&c, parent, bracket, network, negated) == 2 || !bracket)
                    return 2;
                // An assignment element counts as an output: it gets its own row where there is a
                // branch point and otherwise ends the rung directly.
                outputsSeen = true;
                attach(pending ? newRow() : parent, bracket);
            } else {
                return 2;
            }
        } else if (is(c, "enlist")) {
            for (QDomElement b = c.firstChildElement(); !b.isNull(); b = b.nextSiblingElement()) {
                if (isForm(b, "ldassign")) {
                    // With a branch point, each entry becomes a row that is filled by a recursive
                    // call, so a branch may hold contacts and further connections as well as
                    // outputs.
                    if (pending) {
                        const int r = ImportElementFromXML(&b, newRow(), network, outputsSeen);
                        if (r == 2)
                            return 2;
                        warned = warned || r == 1;
                        continue;
                    }
                    // Without a branch point, only the boxes of the entry are taken, each joined
                    // in series behind what parent already holds.
                    for (QDomElement x = b.firstChildElement(); !x.isNull(); x = x.nextSiblingElement()) {
                        if (!isForm(x, "box"))
                            continue;
                        CLDBox* box = nullptr;
                        bool negated = false;
                        const int r = CreateBoxFromXML(&x, nullptr, box, network, false, negated);
                        if (r == 2 || !joinInSeries(this, parent, box, true))
                            return 2;
                        warned = warned || r == 1;
                    }
                } else if (isForm(b, "assign")) {
                    // box outlives the loop step: outputs that follow a box in the file belong to
                    // it. position starts at 1 because pin 0 is ENO, which takes no operand.
                    CLDBox* box = nullptr;
                    bool boxNegated = false;
                    int position = 1;
                    const int outputs = GetOutputNumFromXML(&b);
                    for (QDomElement x = b.firstChildElement(); !x.isNull(); x = x.nextSiblingElement()) {
                        if (isForm(x, "box")) {
                            boxNegated = false;
                            const int r = CreateBoxFromXML(&x, nullptr, box, network, true, boxNegated);
                            if (r == 2)
                                return 2;
                            warned = warned || r == 1;
                            if (pending)
                                attach(newRow(), box);
                            else if (!joinInSeries(this, parent, box, true))
                                return 2;
                        } else if (is(x, "output")) {
                            // An output before any box has nothing to name.
                            if (!box)
                                continue;
                            QString flags, name;
                            for (QDomElement o = x.firstChildElement(); !o.isNull(); o = o.nextSiblingElement()) {
                                if (is(o, "flags"))
                                    flags = firstValue(o);
                                else if (is(o, "name"))
                                    name = firstValue(o);
                            }
                            const bool negatedFlag = flags == QLatin1String("1");
                            // A box of unknown type gets its output pins from the file, one
                            // appended for each output read. For a known type the pins exist and
                            // are filled in order.
                            if (box->GetBoxType() == LDBoxUnknown) {
                                CLDOutPin* pin = box->AppendOutPin(QString(), name);
                                pin->m_bShown = true;
                                // Two negations cancel out: with boxNegated true and flags "1" the
                                // pin is not negated.
                                pin->m_bNegated = boxNegated != negatedFlag;
                            } else if (CLDOutPin* pin = box->GetOutPin(position++)) {
                                pin->SetText(name);
                                if (negatedFlag)
                                    pin->m_bNegated = !pin->m_bNegated;
                            }
                            // With several outputs on one box only the first is kept. The break
                            // ends the reading of this assign element, and the warning makes the
                            // import end with 5.
                            if (outputs > 1) {
                                ldimport::warnAt(
                                    this, QStringLiteral("'%1':LD语言块输出引脚不支持多赋值").arg(GetPOUShowInfoToWriteLog()),
                                    box->GetID(), network ? network->GetID() : 0);
                                warned = true;
                                break;
                            }
                        }
                    }
                }
            }
        } else if (is(c, "output")) {
            outputsSeen = true;
            if (!c.hasChildNodes()) {
                showOutputMessage(kNoOutput);
                return 2;
            }
            // The children may come in any order. flags decides what is created, so name, setreset
            // and immediate are only collected here and applied after the loop.
            CLDElement* made = nullptr;
            QString name, setReset;
            bool immediate = false;
            for (QDomElement o = c.firstChildElement(); !o.isNull(); o = o.nextSiblingElement()) {
                if (is(o, "flags")) {
                    const QString flags = o.text();
                    // flags carries both the kind and its variant: 0 to 3 a coil, 4 to 7 a jump, 8
                    // to 11 a return, and the second value of each group (1, 5, 9) negates. For a
                    // coil, 2 and 3 move its kind on by one or two steps, so "3" calls
                    // CycleCoilKind twice. Any other text refuses the import.
                    int kind = -1, steps = 0;
                    bool negated = false;
                    if (flags == QLatin1String("0") || flags == QLatin1String("1") || flags == QLatin1String("2") ||
                        flags == QLatin1String("3")) {
                        kind = LDOutput;
                        negated = flags == QLatin1String("1");
                        steps = flags == QLatin1String("2") ? 1 : flags == QLatin1String("3") ? 2 : 0;
                    } else if (flags == QLatin1String("4") || flags == QLatin1String("5") ||
                               flags == QLatin1String("6") || flags == QLatin1String("7")) {
                        kind = LDJump;
                        negated = flags == QLatin1String("5");
                    } else if (flags == QLatin1String("8") || flags == QLatin1String("9") ||
                               flags == QLatin1String("10") || flags == QLatin1String("11")) {
                        kind = LDReturn;
                        negated = flags == QLatin1String("9");
                    } else {
                        showOutputMessage(kUnknownOutput);
                        return 2;
                    }
                    // A second flags replaces what the first made.
                    if (made)
                        DelElementClear(made->GetID());
                    made = CreateElement(kind);
                    if (auto* coil = qobject_cast<CLDOutput*>(made)) {
                        coil->SetNegated(negated);
                        for (int i = 0; i < steps; ++i)
                            coil->CycleCoilKind();
                    } else if (auto* flow = qobject_cast<CLDFlowElement*>(made)) {
                        flow->SetNegated(negated);
                    }
                } else if (is(o, "name")) {
                    name = o.text();
                } else if (is(o, "setreset")) {
                    setReset = o.text();
                } else if (is(o, "immediate")) {
                    immediate = isTrue(o.text());
                }
            }
            // No flags: the output carries nothing that says what to make.
            if (!made) {
                showOutputMessage(kNoOutput);
                return 2;
            }
            // A return has no target, so a name given for it is dropped.
            if (made->GetKind() != LDReturn)
                made->SetText(name);
            // Comes after flags has been applied, so a setreset of 1 or 2 replaces the kind
            // reached by cycling.
            if (auto* coil = qobject_cast<CLDOutput*>(made)) {
                // Our own children: the kind of a negated set or reset coil
                // and the immediate write.
                if (setReset == QLatin1String("1") || setReset == QLatin1String("2"))
                    coil->SetCoilKind(quint8(setReset.toInt()));
                coil->SetImmediate(immediate);
            }
            attach(pending ? newRow() : parent, made);
        }
    }

    if (branches) {
        // The branch point is attached last, which puts it behind the contacts and connections
        // that were read into parent.
        if (outputsSeen) {
            attach(parent, pending);
        } else {
            // Branches that hold only boxes: a parallel connection of them.
            CLDElement* alternatives = CreateElement(LDOr);
            // A copy of the list, since rows are removed from pending inside the loop.
            const QVector<int> rows = pending->Children();
            for (int rowID : rows) {
                CLDElement* row = GetElement(rowID);
                const int first = row ? row->GetChildID(0) : -1;
                if (CLDElement* inner = GetElement(first)) {
                    // What the row holds is moved out before the row itself is deleted. With
                    // contact A followed by branches of box B1 and box B2, the result is And(A,
                    // Or(B1, B2)).
                    row->RemoveChild(first);
                    attach(alternatives, inner);
                }
                pending->RemoveChild(rowID);
                DelElementClear(rowID);
            }
            // The branch point is empty by now and was never attached, so no parent has to be
            // told.
            DelElementClear(pending->GetID());
            // false lifts the limit on what a box from a branch may join: the parallel connection
            // may follow whatever comes first under parent.
            if (!joinInSeries(this, parent, alternatives, false))
                return 2;
        }
    }
    return warned ? 1 : 0;
}

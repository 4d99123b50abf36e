// Boxes and assignment elements: how a box is made for a name, its pins,
// its records (body stream across versions, clipboard, XML) and the
// relations of nested boxes.

#include "LDBoxTestSupport.h"

#include <iec/CSetPinShowDlg.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ProjectStream.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QGraphicsView>
#include <QTemporaryDir>

namespace {

// A bare POU on the stack that does not belong to the project. It serves as the target of loads
// and pastes, so the source POU stays as it is and can be compared afterwards.
struct NamedPou : CLDPOU {
    NamedPou() { SetPOUName(QStringLiteral("T")); }
};

// Each test gets a fresh project, so boxes, pins and bodies changed in one test do not reach the
// next. The POU pointer is borrowed from the project and must not outlive it. A failed ASSERT in
// SetUp keeps the test body from running with a null POU.
struct Boxes : ::testing::Test {
    std::unique_ptr<ldtest::BoxProject> project = std::make_unique<ldtest::BoxProject>();
    CLDPOU* pou = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(project->ok()) << project->errors().toStdString();
        pou = project->main();
        ASSERT_NE(pou, nullptr);
    }
};

// "NAME:index" of every pin, hidden pins marked with '~'.
template <typename Pins>
QString pinList(const Pins& pins)
{
    // The number is the index stored in the pin, not its place in the list, so pins left with
    // stale indices show up in the comparison. A hidden EN followed by a shown IN0 gives "~EN:0
    // IN0:1".
    QStringList out;
    for (const auto* pin : pins)
        out << QStringLiteral("%1%2:%3").arg(pin->m_bShown ? "" : "~").arg(pin->GetPinName()).arg(pin->m_nPinIndex);
    return out.join(QLatin1Char(' '));
}

// The networks of the POU copied and pasted into a fresh POU in front of
// its empty network, as the editor's copy and paste do.
void pasteNetworks(CLDPOU* from, CLDPOU* into)
{
    // Old choices are cleared before the new selection is set. The first ID becomes the current
    // element; an empty list yields -1 there instead of reading past its end.
    auto select = [](CLDPOU* p, const QList<int>& ids) {
        p->ClearChosenData(false);
        p->Selection() = ids;
        p->SetCurrentElement(p->GetElement(ids.value(0, -1)));
        p->SetChosenPart(1);
    };
    // The children of the root are the networks, so this selects the whole body for the copy.
    select(from, from->Root()->Children().toList());
    QByteArray bytes;
    {
        // The block ends the writing stream before its bytes are read. Unlike body streams, the
        // clipboard streams are not passed through prepareStream, neither here nor for reading,
        // and both ends have to agree on that.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        ASSERT_TRUE(from->CopyElement(out));
    }
    QDataStream in(bytes);
    ASSERT_TRUE(into->ReadClipBoard(in));
    // The target's first network becomes the current element, because AddTotal pastes relative to
    // it. In a fresh POU this is the empty network, which therefore ends up last.
    select(into, {into->Root()->GetChildID(0)});
    ASSERT_TRUE(into->AddTotal(0));
}

// In this notation '!' negates a pin, '~' hides it, and a box written as a pin's value is nested
// into that pin. The bodies cover a function block, operators, assignment elements, a function
// nested into itself, a program and an unknown name. Order and wording matter: the stream test
// quotes pieces of the second and third body and expects the pasted instances as TON1, then FB1.
const QStringList kBodies = {
    QStringLiteral("A <TON:TON1 PT=T#100ms | ET=T1> => Y"),
    QStringLiteral("<ADD ~EN IN0=I1 !IN1=<MUL IN0=I2 IN1=3 | OUT=> | OUT=I3> => Y"),
    QStringLiteral("A => MOV(I1 -> I2 !B), MOV(!<ADD IN0=I1 IN1=1 | OUT=> -> I3)"),
    QStringLiteral("<F A=I1 B=<F A=1 B=2 | F=> | F=I3> => Y"),
    QStringLiteral("A <FbIO:FB1 IN1=A IN2=I1 X=I2 | ~Q=B X=I2> => Y"),
    QStringLiteral("<SubPrg P1=I1 | P2=I2> => Y"),
    QStringLiteral("<FOO> => Y"),
};

}  // namespace

// A name is matched without regard to case and the box takes the spelling of the definition found,
// so "f" becomes F and "mux" becomes MUX. A name that is not found still gives a box, with EN and
// ENO as its pins. Index 0 on each side is the enable pin and the parameters count from 1,
// separately per side: X of FbIO is input 3 and output 2.
TEST_F(Boxes, MadeFromTheCalledInterfaceOrTheCatalogue)
{
    struct Row {
        const char* name;
        const char* instance;
        const char* text;
        int type;
        const char* inputs;
        const char* outputs;
        const char* instanceAfter;
    };
    const Row rows[] = {
        {"FbIO", "F7", "FbIO", LDBoxFB, "EN:0 IN1:1 IN2:2 X:3", "ENO:0 Q:1 X:2", "F7"},
        {"f", "", "F", LDBoxFunction, "EN:0 A:1 B:2", "ENO:0 F:1", ""},
        {"add", "", "ADD", LDBoxOperator, "EN:0 IN0:1 IN1:2", "ENO:0 OUT:1", ""},
        {"foo", "", "FOO", LDBoxUnknown, "EN:0", "ENO:0", ""},
        {"TON", "", "TON", LDBoxFB, "EN:0 IN:1 PT:2", "ENO:0 Q:1 ET:2", ""},
        {"SubPrg", "", "SubPrg", LDBoxProgram, "EN:0 P1:1", "ENO:0 P2:1", ""},
        {"mux", "", "MUX", LDBoxOperator, "EN:0 K:1 IN0:2 IN1:3", "ENO:0 OUT:1", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // No view is passed, so no instance name is made up: the TON row stays without one, while
        // FbIO keeps the F7 it is given.
        CLDBox* box = pou->MakeNewBox(QString::fromUtf8(r.name), nullptr, QString::fromUtf8(r.instance));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(pou->GetElement(box->GetID()), box);
        EXPECT_EQ(box->GetText(), QString::fromUtf8(r.text));
        EXPECT_EQ(box->GetBoxType(), r.type);
        EXPECT_EQ(pinList(box->InPins()), QString::fromUtf8(r.inputs));
        EXPECT_EQ(pinList(box->OutPins()), QString::fromUtf8(r.outputs));
        EXPECT_EQ(box->GetInstanceName(), QString::fromUtf8(r.instanceAfter));
        for (const CLDInPin* pin : box->InPins())
            EXPECT_EQ(pin->GetText(), QStringLiteral("???"));
        for (const CLDOutPin* pin : box->OutPins())
            EXPECT_EQ(pin->GetText(), QStringLiteral("???"));
        // A link ID of -1 means that no box is nested into the pin.
        EXPECT_EQ(box->InPins().first()->GetLinkElementID(), -1);
    }
}

// Three independent rules for a new box: which enable pins the target configuration hides, how the
// inputs of a grown operator are renamed, and when a function block box receives an instance name.
TEST_F(Boxes, EnableFlagsOperatorPinNamesAndInstanceNames)
{
    // The flags are keyed by box name. As the rows show, 1 hides EN, 2 hides ENO and 3 hides both;
    // FOO has no entry and shows both. NoOut has flag 3, but ENO is its sole output, so hiding it
    // would empty that side, and EN stays visible along with it.
    CTrgCfgInfo cfg;
    cfg.m_boxEN.insert(QStringLiteral("MUX"), 3);
    cfg.m_boxEN.insert(QStringLiteral("NOOUT"), 3);
    cfg.m_boxEN.insert(QStringLiteral("ADD"), 1);
    cfg.m_boxEN.insert(QStringLiteral("SUB"), 2);
    CAppGlobalFunc::SetTrgCfgInfo(&cfg);
    struct Row {
        const char* name;
        const char* inputs;
        const char* outputs;
    };
    // Flag 3 hides both enable pins unless a side would show nothing.
    const Row rows[] = {
        {"MUX", "~EN:0 K:1 IN0:2 IN1:3", "~ENO:0 OUT:1"},
        {"NoOut", "EN:0 I:1", "ENO:0"},
        {"ADD", "~EN:0 IN0:1 IN1:2", "ENO:0 OUT:1"},
        {"SUB", "EN:0 IN0:1 IN1:2", "~ENO:0 OUT:1"},
        {"FOO", "EN:0", "ENO:0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CLDBox* box = pou->MakeNewBox(QString::fromUtf8(r.name), nullptr, QString());
        EXPECT_EQ(pinList(box->InPins()), QString::fromUtf8(r.inputs));
        EXPECT_EQ(pinList(box->OutPins()), QString::fromUtf8(r.outputs));
    }
    // The global setting points at the local cfg, so it has to be reset before cfg goes out of
    // scope; the boxes made below are then built without any flags. The loop above contains no
    // ASSERT that could return past this line.
    CAppGlobalFunc::SetTrgCfgInfo(nullptr);

    // A MUX grown to five inputs is renamed EN, K, IN0, IN1, IN2; others IN0...
    CLDBox* mux = pou->MakeNewBox(QStringLiteral("MUX"), nullptr, QString());
    // The new pin has no name and K is overwritten with "x" next, so the check proves that
    // existing names are rewritten too, not just missing ones filled in.
    mux->AppendInPin(QString());
    mux->InPins().at(1)->SetPinName(QStringLiteral("x"));
    pou->UpdateOperatorPinName(mux);
    EXPECT_EQ(pinList(mux->InPins()), QStringLiteral("EN:0 K:1 IN0:2 IN1:3 IN2:4"));
    // Without a K the numbering starts right after EN, so the appended pin at index 3 becomes IN2.
    // In the MUX, K takes index 1 and IN2 sits at index 4.
    CLDBox* add = pou->MakeNewBox(QStringLiteral("ADD"), nullptr, QString());
    add->AppendInPin(QString());
    pou->UpdateOperatorPinName(add);
    EXPECT_EQ(pinList(add->InPins()), QStringLiteral("EN:0 IN0:1 IN1:2 IN2:3"));

    // With a view a function block box gets a name no variable uses yet;
    // without one (a refresh) it keeps the given name or none.
    QGraphicsView view;
    CLDBox* placed = pou->MakeNewBox(QStringLiteral("TON"), &view, QString());
    EXPECT_EQ(placed->GetInstanceName(), QStringLiteral("TON2"));  // TON1 is declared
    EXPECT_EQ(pou->MakeNewBox(QStringLiteral("TON"), &view, QStringLiteral("T9"))->GetInstanceName(),
              QStringLiteral("T9"));
    EXPECT_EQ(pou->MakeNewBox(QStringLiteral("TON"), nullptr, QString())->GetInstanceName(), QString());
}

// Follows the visibility of pins through the dialog's entries: building them from a box, applying
// a single one, applying whole lists, and setting the pins of all placed boxes of a type.
TEST_F(Boxes, PinDialogEntries)
{
    CLDBox* add = pou->MakeNewBox(QStringLiteral("ADD"), nullptr, QString());
    QList<PinNode*> in, out;
    // The nodes are allocated for the caller, who has to delete them. An operator gives one node
    // per side, although it has three inputs and two outputs.
    add->BuildPinNodes(in, out);
    ASSERT_EQ(in.size(), 1);  // only the enable pins of operators can be hidden
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(in.first()->name, QStringLiteral("EN"));
    EXPECT_FALSE(in.first()->locked);
    qDeleteAll(in);
    qDeleteAll(out);
    // qDeleteAll frees the nodes but leaves their pointers in the lists, so both lists are emptied
    // before they are filled again.
    in.clear();
    out.clear();

    CLDBox* fb = pou->MakeNewBox(QStringLiteral("NoOut"), nullptr, QStringLiteral("N1"));
    fb->BuildPinNodes(in, out);
    ASSERT_EQ(in.size(), 2);
    ASSERT_EQ(out.size(), 1);
    EXPECT_FALSE(in.first()->locked);
    EXPECT_TRUE(out.first()->locked);  // ENO is the only shown output
    EXPECT_EQ(out.first()->direction, 1);

    // The dialog's entries: a name differing in case still finds the pin,
    // another position finds nothing.
    PinNode node;
    node.name = QStringLiteral("i");
    node.pinKey = 1;
    node.shown = false;
    node.direction = 0;
    // The result says whether the visibility changed, not whether the pin was found: the same node
    // applied a second time returns false.
    EXPECT_TRUE(fb->SetPinShownFromNode(&node));
    EXPECT_FALSE(fb->InPins().at(1)->m_bShown);
    EXPECT_FALSE(fb->SetPinShownFromNode(&node));  // no change
    node.pinKey = 2;
    node.shown = true;
    EXPECT_FALSE(fb->SetPinShownFromNode(&node));
    EXPECT_FALSE(fb->InPins().at(1)->m_bShown);
    EXPECT_FALSE(fb->SetPinShownFromNode(nullptr));
    in.at(1)->shown = true;
    in.at(1)->changed = true;
    EXPECT_TRUE(pou->UpdateBoxPin(fb, in, out));
    EXPECT_TRUE(fb->InPins().at(1)->m_bShown);
    qDeleteAll(in);
    qDeleteAll(out);

    // Hiding every output of the attached boxes of a type shows EN and ENO.
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("<FbIO:FB1 ~EN | ~ENO> => Y")}));
    // The type is passed in lower case and still reaches the FbIO box. Both enable pins start
    // hidden and end up shown: with Q and X hidden, the output side would have nothing left
    // without ENO.
    pou->ShowHideBoxPin(QStringLiteral("fbio"), {1, 1, 1, 255, 0, 0});
    // MakeNewBox registers a box with the POU without placing it in a rung, so detached boxes are
    // skipped to find the one in the body.
    const CLDBox* attached = nullptr;
    for (CLDElement* e : pou->Elements())
        if (auto* b = qobject_cast<CLDBox*>(e); b && !b->IsDetached())
            attached = b;
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(pinList(attached->InPins()), QStringLiteral("EN:0 IN1:1 IN2:2 X:3"));
    EXPECT_EQ(pinList(attached->OutPins()), QStringLiteral("ENO:0 ~Q:1 ~X:2"));
}

// Sends one body through the three ways a box is copied and pins down what each keeps. The body
// stream keeps the pointer fields and drops the instance comment, the clipboard does the reverse,
// and the undo clone keeps the pins and the KKS text.
TEST_F(Boxes, BodiesWithBoxesSurviveStreamAndClipboard)
{
    QString error;
    ASSERT_TRUE(ldtest::buildBody(pou, kBodies, &error)) << error.toStdString();
    CLDBox* fb = nullptr;
    for (CLDElement* e : pou->Elements())
        if (auto* b = qobject_cast<CLDBox*>(e); b && b->GetText() == QLatin1String("FbIO"))
            fb = b;
    ASSERT_NE(fb, nullptr);
    fb->SetInstanceComment(QStringLiteral("实例注释"));
    fb->SetInstanceKKS(QStringLiteral("KKS-1"));
    // Both fields get values other than their defaults, false and -1, so that a field lost on the
    // way can be told from one that was kept.
    fb->m_bPointerArith = true;
    fb->m_nPointerOperand = 2;
    const QString described = ldtest::describe(pou);
    // The nested MUL, and the ADD nested into MOV below, are written without enable pins and come
    // out with both hidden.
    EXPECT_TRUE(described.contains(QStringLiteral("<ADD/3 ~EN= IN0=I1 !IN1=<MUL/3 ~EN= IN0=I2 IN1=3 | ~ENO= OUT=> |")))
        << described.toStdString();
    EXPECT_TRUE(described.contains(QStringLiteral("MOV(!<ADD/3 ~EN= IN0=I1 IN1=1 | ~ENO= OUT=> -> I3)")))
        << described.toStdString();

    // Body stream: the same tree and the same bytes again.
    const QByteArray bytes = ldtest::saveBytes(pou);
    NamedPou reloaded;
    {
        QDataStream s(bytes);
        vp::prepareStream(s);
        ASSERT_TRUE(reloaded.load(s)) << reloaded.LastLoadError().toStdString();
    }
    // The target was created under the name T. It takes the source's name before the comparison,
    // so a difference found below lies in the body and not in the name.
    reloaded.SetPOUName(pou->GetPOUName());
    EXPECT_EQ(ldtest::describe(&reloaded), described);
    EXPECT_EQ(ldtest::saveBytes(&reloaded), bytes);
    // The body stream keeps element IDs, so the box is found again under the ID of the original.
    const auto* again = qobject_cast<CLDBox*>(reloaded.GetElement(fb->GetID()));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->m_bPointerArith);
    EXPECT_EQ(again->m_nPointerOperand, 2);
    EXPECT_EQ(again->GetInstanceComment(), QString());  // filled again by the POU, not saved

    // Clipboard: the same tree in a fresh POU, with the instance's display
    // strings but without the pointer fields.
    NamedPou pasted;
    ASSERT_NO_FATAL_FAILURE(pasteNetworks(pou, &pasted));
    // The same networks, in front of the fresh POU's empty one.
    QString withEmpty = described;
    // The description ends with one closing character, and the empty network belongs just before
    // it. It comes last because the paste went in front of it.
    withEmpty.insert(withEmpty.size() - 1, QStringLiteral(" net<|>{assign{}}"));
    EXPECT_EQ(ldtest::describe(&pasted).toStdString(), withEmpty.toStdString());
    // The copy is looked up by its type name, so this check does not depend on IDs surviving the
    // paste.
    const CLDBox* copy = nullptr;
    for (CLDElement* e : pasted.Elements())
        if (auto* b = qobject_cast<CLDBox*>(e); b && b->GetText() == QLatin1String("FbIO"))
            copy = b;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetInstanceComment(), QStringLiteral("实例注释"));
    EXPECT_EQ(copy->GetInstanceKKS(), QStringLiteral("KKS-1"));
    EXPECT_FALSE(copy->m_bPointerArith);
    EXPECT_EQ(copy->m_nPointerOperand, -1);
    EXPECT_EQ(pasted.PasteInstances(), (QStringList{QStringLiteral("TON1"), QStringLiteral("FB1")}));

    // An undo clone keeps pins, texts and linked IDs.
    std::unique_ptr<CLDElement> clone(CLDPOU::Factory(fb));
    // The clone belongs to the unique_ptr and not to the POU, which is why it is examined directly
    // and not looked up by ID.
    auto* boxClone = qobject_cast<CLDBox*>(clone.get());
    ASSERT_NE(boxClone, nullptr);
    EXPECT_EQ(pinList(boxClone->InPins()), pinList(fb->InPins()));
    EXPECT_EQ(boxClone->GetInstanceKKS(), QStringLiteral("KKS-1"));
}

// A box record at each stream version that changed it: the pointer fields
// came with version 6, the cut of oversized operators ends with version 9,
// the pin's link ID came with version 13.
TEST(BoxStream, OldVersionsReadAsWritten)
{
    // inputs is the number of input pins written, EN included; inputsAfter is the number the box
    // holds after loading.
    struct Row {
        int version;
        int inputs;
        int inputsAfter;
        bool message;
    };
    // Versions 8 and 9 stand on either side of the end of the cut, 12 and 13 on either side of the
    // link ID, and 5 lies before the pointer fields. The limit of 64 does not count EN, so 70 pins
    // are cut to 65.
    const Row rows[] = {{5, 3, 3, false}, {8, 70, 65, true}, {9, 70, 70, false}, {12, 3, 3, false}, {13, 3, 3, false}};
    QStringList messages;
    auto connection = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                                       [&messages](CDisplayInfo& info) { messages << info.getDispalyMsg(); });
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        messages.clear();
        QByteArray bytes;
        {
            QBuffer b(&bytes);
            b.open(QIODevice::WriteOnly);
            QDataStream s(&b);
            vp::prepareStream(s);
            // The record written by hand starts with the ID. The kind, which save writes first, is
            // missing because box.load expects it to have been read already.
            s << qint32(7) << QStringLiteral("ADD") << QString() << QString() << qint32(0);
            if (r.version >= 6)
                s << true << qint32(1);
            s << qint8(3) << QString() << qint32(r.inputs);
            for (int i = 0; i < r.inputs; ++i) {
                // Input 1 is the negated one and input 2 carries the link 42, so a field read out
                // of step shows up in the checks on these two pins.
                s << true << (i == 1) << QStringLiteral("IN%1").arg(i) << QStringLiteral("V%1").arg(i);
                if (r.version > 12)
                    s << qint32(i == 2 ? 42 : -1);
            }
            // The single output pin ends with its text: output pins have no link ID in any of
            // these versions.
            s << qint32(1) << true << false << QStringLiteral("ENO") << QString();
        }
        CLDBox box;
        QDataStream s(bytes);
        vp::prepareStream(s);
        {
            // The bytes carry no version, so load takes it from this scope. The block ends the
            // scope before the next row sets its own version.
            vp::SerializeVersionScope scope(r.version);
            box.load(s);
        }
        ASSERT_EQ(s.status(), QDataStream::Ok);
        // Load must use up exactly the bytes written. This matters for the cut record too: the
        // five dropped pins still have to be read, or the output list would start in the middle of
        // a pin.
        EXPECT_TRUE(s.atEnd());
        EXPECT_EQ(box.GetID(), 7);
        EXPECT_EQ(box.m_bPointerArith, r.version >= 6);
        EXPECT_EQ(box.m_nPointerOperand, r.version >= 6 ? 1 : -1);
        EXPECT_EQ(box.GetBoxType(), LDBoxOperator);
        EXPECT_EQ(box.InPins().size(), r.inputsAfter);
        EXPECT_EQ(box.OutPins().size(), 1);
        EXPECT_TRUE(box.InPins().at(1)->m_bNegated);
        EXPECT_EQ(box.InPins().at(2)->GetText(), QStringLiteral("V2"));
        EXPECT_EQ(box.InPins().at(2)->GetLinkElementID(), r.version > 12 ? 42 : -1);
        EXPECT_EQ(messages, r.message ? QStringList{QString::fromUtf8("'ADD'等块元件输入引脚超过64个，取前64个！")}
                                      : QStringList());
    }
    QObject::disconnect(connection);
}

// The current box record byte for byte: an unknown block with EN and ENO.
TEST(BoxStream, CurrentRecordBytes)
{
    // The box stands alone, without a POU, so the record depends on nothing but the values set
    // here. The pointer fields keep their defaults, which appear in the bytes as 00 and ffffffff.
    CLDBox box;
    box.SetID(5);
    box.SetText(QStringLiteral("X"));
    box.SetBoxType(LDBoxUnknown);
    box.SetInstanceName(QString());
    box.AppendInPin(QStringLiteral("EN"), QStringLiteral("A"))->SetLinkElementID(9);
    box.AppendOutPin(QStringLiteral("ENO"), QString())->m_bNegated = true;
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    QDataStream s(&b);
    vp::prepareStream(s);
    box.save(s);
    // QDataStream writes a string as its length in bytes followed by UTF-16, so "EN" is 00000004
    // 0045004e. A null string is just ffffffff, whereas an empty one that is not null would be
    // 00000000; the difference matters for the instance name and the pin texts.
    const QByteArray expected = QByteArray::fromHex(
        "00000003" "00000005" "00000002" "0058" "ffffffff" "ffffffff" "00000000"  // kind, ID, text, logic, children
        "00" "ffffffff" "04" "ffffffff"                                           // pointer fields, type, instance
        "00000001" "01" "00" "00000004" "0045004e" "00000002" "0041" "00000009"   // EN pin, linked to 9
        "00000001" "01" "01" "00000006" "0045004e004f" "ffffffff");               // ENO pin, negated
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

// Checks the XML by line position, since the order of the tags is part of the format. Pins and
// texts are changed on the live elements between writes, so later expectations build on the state
// left by earlier steps.
TEST_F(Boxes, XmlOfBoxesAndAssignmentElements)
{
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("<FbIO:FB1 IN1=A IN2=I1 X=I2 | Q=B X=I2> => Y"),
                                        QStringLiteral("<F A=I1 B=I2 | F=I3> => Y"),
                                        QStringLiteral("<ADD IN0=I1 !IN1=<MUL IN0=I2 IN1=3 | OUT=> | OUT=I3> => Y"),
                                        QStringLiteral("A => MOV(!<ADD IN0=I1 IN1=1 | OUT=> -> I3)"),
                                        QStringLiteral("A => /JMP:L1, /RET")}));
    QTemporaryDir dir;
    // The same file is truncated and reused for each element. Tabs are removed and empty lines
    // skipped, so the line numbers used below do not depend on indentation.
    auto xmlOf = [&](CLDElement* e) {
        QFile f(dir.filePath(QStringLiteral("x.xml")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_TRUE(e->WriteXML(&f, pou, QString()));
        f.close();
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLocal8Bit(f.readAll()).replace(QLatin1Char('\t'), QString()).split(QStringLiteral("\r\n"),
                                                                                               Qt::SkipEmptyParts);
    };
    QList<CLDBox*> boxes;
    QList<CLDBracket*> brackets;
    for (CLDElement* e : pou->Elements()) {
        if (auto* b = qobject_cast<CLDBox*>(e))
            boxes << b;
        // A bracket in mode 2 is an assignment element. The brackets that merely link a nested box
        // to its pin have another mode and are left out, so the single MOV remains.
        if (auto* b = qobject_cast<CLDBracket*>(e); b && b->GetMode() == 2)
            brackets << b;
    }
    // Returns the first match. The body has two ADD boxes, and the check on the outer box further
    // down needs the one that holds MUL.
    auto boxNamed = [&](const char* name) -> CLDBox* {
        for (CLDBox* b : boxes)
            if (b->GetText() == QLatin1String(name))
                return b;
        return nullptr;
    };
    CLDBox* fb = boxNamed("FbIO");
    ASSERT_NE(fb, nullptr);
    QStringList lines = xmlOf(fb);
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.mid(0, 6), (QStringList{QStringLiteral("<element type=\"box\">"),
                                            QStringLiteral("<id>%1</id>").arg(fb->GetID()),
                                            QStringLiteral("<boxtype>1</boxtype>"), QStringLiteral("<instance>FB1</instance>"),
                                            QStringLiteral("<comment><![CDATA[]]></comment>"),
                                            QStringLiteral("<name>FbIO</name>")}));
    EXPECT_EQ(lines.at(6), QStringLiteral("<enabled>true</enabled>"));
    EXPECT_EQ(lines.last(), QStringLiteral("</element>"));
    // EN is carried by <enabled>: the first pin block is IN1's.
    EXPECT_EQ(lines.mid(7, 8), (QStringList{QStringLiteral("<element type=\"operand\">"), QStringLiteral("<name>A</name>"),
                                            QStringLiteral("<comment><![CDATA[]]></comment>"),
                                            QStringLiteral("<PinName>IN1</PinName>"), QStringLiteral("<tt_id>0</tt_id>"),
                                            QStringLiteral("</element>"), QStringLiteral("<element type=\"operand\">"),
                                            QStringLiteral("<name>I1</name>")}));
    EXPECT_TRUE(lines.contains(QStringLiteral("<flags>0</flags>")));
    EXPECT_FALSE(lines.contains(QStringLiteral("<hide>true</hide>")));
    // A hidden pin says so; a negated output writes flags 1.
    fb->GetInPin(2)->m_bShown = false;
    // The hidden input and the negated output are written together but lead to different tags, so
    // one output can prove both. Both are put back before the next case.
    fb->GetOutPin(1)->m_bNegated = true;
    lines = xmlOf(fb);
    EXPECT_EQ(lines.count(QStringLiteral("<hide>true</hide>")), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("<flags>1</flags>")));
    fb->GetInPin(2)->m_bShown = true;
    fb->GetOutPin(1)->m_bNegated = false;
    // A negated ENO adds a line of its own before <enabled>, which moves from position 6 to 7.
    fb->GetOutPin(0)->m_bNegated = true;
    lines = xmlOf(fb);
    EXPECT_EQ(lines.at(6), QStringLiteral("<negate>2</negate>"));
    EXPECT_EQ(lines.at(7), QStringLiteral("<enabled>true</enabled>"));
    // Hiding EN turns the value from true into 1. The line stays at position 7 because ENO is
    // still negated.
    fb->GetInPin(0)->m_bShown = false;
    EXPECT_EQ(xmlOf(fb).at(7), QStringLiteral("<enabled>1</enabled>"));

    // A function has no instance, so the <instance> and <comment> lines drop out and the name
    // moves from position 5 to 3. The emptied text also shows how a missing name is written.
    CLDBox* fn = boxNamed("F");
    fn->SetText(QString());
    lines = xmlOf(fn);
    EXPECT_FALSE(lines.join(QString()).contains(QLatin1String("<instance>")));
    EXPECT_EQ(lines.at(3), QStringLiteral("<name><![CDATA[]]></name>"));
    EXPECT_EQ(lines.at(4), QStringLiteral("<enabled>true</enabled>"));

    // The box nested into a negated pin writes that negation first.
    CLDBox* mul = boxNamed("MUL");
    ASSERT_NE(mul, nullptr);
    lines = xmlOf(mul);
    EXPECT_EQ(lines.at(1), QStringLiteral("<negate>true</negate>"));
    EXPECT_EQ(lines.at(2), QStringLiteral("<id>%1</id>").arg(mul->GetID()));
    // ... and the outer box writes it in place of the pin's operand block.
    lines = xmlOf(boxNamed("ADD"));
    EXPECT_TRUE(lines.join(QLatin1Char('|')).contains(QStringLiteral("<PinName>IN0</PinName>|<tt_id>0</tt_id>|</element>|"
                                                                     "<element type=\"box\">|<negate>true</negate>")))
        << lines.join(QLatin1Char('|')).toStdString();

    // A negated jump and return: flags 5 and 9 before the name; an empty
    // label is an empty CDATA section, a "<" in it is encoded.
    CLDElement* jump = ldtest::findElement(pou, LDJump, QStringLiteral("L1"));
    CLDElement* ret = ldtest::findElement(pou, LDReturn, QStringLiteral("Return"));
    ASSERT_TRUE(jump && ret);
    EXPECT_EQ(xmlOf(jump), (QStringList{QStringLiteral("<output>"), QStringLiteral("<flags>5</flags>"),
                                        QStringLiteral("<name>L1</name>"), QStringLiteral("<id>%1</id>").arg(jump->GetID()),
                                        QStringLiteral("</output>")}));
    EXPECT_EQ(xmlOf(ret).mid(1, 2), (QStringList{QStringLiteral("<flags>9</flags>"), QStringLiteral("<name>Return</name>")}));
    jump->SetText(QString());
    EXPECT_EQ(xmlOf(jump).at(2), QStringLiteral("<name><![CDATA[]]></name>"));
    jump->SetText(QStringLiteral("a<b"));
    EXPECT_EQ(xmlOf(jump).at(2), QStringLiteral("<name>a&lt;b</name>"));

    // A mode-2 element whose negated input holds a box: <negate>1 first.
    ASSERT_EQ(brackets.size(), 1);
    lines = xmlOf(brackets.first());
    EXPECT_EQ(lines.at(0), QStringLiteral("<element type=\"assign\">"));
    EXPECT_EQ(lines.at(1), QStringLiteral("<negate>1</negate>"));
    EXPECT_EQ(lines.at(2), QStringLiteral("<element type=\"box\">"));
    // The assignment element leaves out its own ID, unlike a box, which writes its ID.
    EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("<id>%1</id>").arg(brackets.first()->GetID())));
}

// Covers the links between an outer box, the bracket in its pin and the nested box, then removes
// them from either end. Deleting the box leaves the bracket behind, while deleting the bracket
// takes the box along.
TEST_F(Boxes, RelationsOfNestedBoxesAndAssignmentElements)
{
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("A <ADD IN0=I1 IN1=<MUL IN0=I2 IN1=3 | OUT=> | OUT=I3> => Y")}));
    CLDBox *add = nullptr, *mul = nullptr;
    for (CLDElement* e : pou->Elements())
        if (auto* b = qobject_cast<CLDBox*>(e))
            (b->GetText() == QLatin1String("ADD") ? add : mul) = b;
    ASSERT_TRUE(add && mul);
    // A pin does not link to the nested box directly. Input 2 of ADD, which is IN1, holds the ID
    // of a bracket, and the bracket links to MUL. The parents run the same way back: MUL, bracket,
    // ADD, with the pin's index kept as the bracket's index.
    auto* bracket = qobject_cast<CLDBracket*>(pou->GetElement(add->GetInPin(2)->GetLinkElementID()));
    ASSERT_NE(bracket, nullptr);
    EXPECT_EQ(bracket->GetParentID(), add->GetID());
    EXPECT_EQ(bracket->GetIndex(), 2);
    EXPECT_EQ(bracket->GetDepth(), add->GetDepth() + 1);
    EXPECT_EQ(mul->GetParentID(), bracket->GetID());
    EXPECT_EQ(mul->GetNetworkID(), add->GetNetworkID());
    EXPECT_FALSE(mul->IsDetached());
    // While it forwards a box, the bracket has no input pin of its own; it gets one when it turns
    // into an assignment below.
    EXPECT_EQ(bracket->GetInPin(), nullptr);

    // Flow pins: in a rung the first shown pins; nested only the output
    // that feeds the outer pin, which IsFlowPin does not name.
    EXPECT_TRUE(add->IsFlowPin(2, 0, pou));
    EXPECT_TRUE(add->IsFlowPin(3, 0, pou));
    EXPECT_FALSE(mul->IsFlowPin(2, 0, pou));
    EXPECT_FALSE(mul->IsFlowPin(3, 0, pou));
    // With EN hidden, the flow input moves on to the next shown pin, IN0 at index 1. The output
    // side is untouched and stays at ENO.
    add->GetInPin(0)->m_bShown = false;
    quint8 in = 0, out = 0;
    EXPECT_EQ(add->GetFlowPinIndices(in, out), 3);
    EXPECT_EQ(in, 1);
    EXPECT_EQ(out, 0);

    // Selection types.
    EXPECT_EQ(add->GetSelectType(pou), 4);  // under the series node
    EXPECT_EQ(mul->GetSelectType(pou), 8);
    EXPECT_EQ(bracket->GetSelectType(pou), 0);

    // A forwarding element whose box has gone assigns again.
    const int mulId = mul->GetID();
    pou->DelElementClear(mulId);
    // The bracket is examined after the relations have been recalculated; by then it has dropped
    // the link to the deleted box and offers an empty input pin.
    pou->CalcRelation();
    EXPECT_EQ(bracket->GetMode(), 2);
    EXPECT_EQ(bracket->GetLinkedID(), -1);
    ASSERT_NE(bracket->GetInPin(), nullptr);
    EXPECT_EQ(bracket->GetInPin()->GetText(), QString());

    // Freeing a forwarding element frees its box.
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("<ADD IN0=<SUB IN0=1 IN1=2 | OUT=> IN1=1 | OUT=I3> => Y")}));
    CLDBox* outer = nullptr;
    for (CLDElement* e : pou->Elements())
        if (auto* b = qobject_cast<CLDBox*>(e); b && b->GetText() == QLatin1String("ADD") && b != add)
            outer = b;
    ASSERT_NE(outer, nullptr);
    // SUB is nested into IN0, hence input 1 here and not 2. Both IDs are collected before the
    // deletion, since the bracket that leads to SUB is gone afterwards.
    const int nestId = outer->GetInPin(1)->GetLinkElementID();
    const int subId = qobject_cast<CLDBracket*>(pou->GetElement(nestId))->GetLinkedID();
    ASSERT_NE(pou->GetElement(subId), nullptr);
    pou->DelElementClear(nestId);
    EXPECT_EQ(pou->GetElement(subId), nullptr);
}

// Feeds load with a cyclic, a truncated and an altered body. The cycle has to be refused; the
// other two may still load, but whenever load fails it must leave an error text.
TEST_F(Boxes, DamagedBodiesWithBoxesAreRefused)
{
    ASSERT_TRUE(ldtest::buildBody(pou, kBodies));
    const QByteArray good = ldtest::saveBytes(pou);
    const QString before = ldtest::describe(pou);
    // A box nested into its own pin would be walked without end.
    CLDBox* add = nullptr;
    // Two attached ADD boxes exist. The one nested into MOV has a bracket as its parent and is
    // passed over, which leaves the outer ADD of the second body.
    for (CLDElement* e : pou->Elements())
        if (auto* b = qobject_cast<CLDBox*>(e); b && b->GetText() == QLatin1String("ADD") && !b->IsDetached() &&
                                                b->GetParentID() > 0 && pou->GetElement(b->GetParentID())->GetKind() != LDBracket)
            add = b;
    ASSERT_NE(add, nullptr);
    const int nest = add->GetInPin(2)->GetLinkElementID();
    auto* nestBracket = qobject_cast<CLDBracket*>(pou->GetElement(nest));
    ASSERT_NE(nestBracket, nullptr);
    const int mulId = nestBracket->GetLinkedID();
    auto* mul = qobject_cast<CLDBox*>(pou->GetElement(mulId));
    ASSERT_NE(mul, nullptr);
    // MUL's input IN0 now names the bracket that holds MUL itself, so following the links goes
    // from bracket to MUL and back to the bracket.
    mul->GetInPin(1)->SetLinkElementID(nest);
    const QByteArray cycle = ldtest::saveBytes(pou);
    // The link is removed as soon as the damaged bytes are taken, because the description at the
    // end walks this POU again and would not come out of the cycle.
    mul->GetInPin(1)->SetLinkElementID(-1);
    NamedPou p;
    {
        QDataStream s(cycle);
        vp::prepareStream(s);
        EXPECT_FALSE(p.load(s));
        EXPECT_FALSE(p.LastLoadError().isEmpty());
    }
    // Cuts the body at every fifth length, starting with no bytes at all. Each attempt uses a
    // fresh POU, so nothing from a half-finished load carries over to the next.
    for (int cut = 0; cut < good.size(); cut += 5) {
        NamedPou q;
        QDataStream t(good.left(cut));
        vp::prepareStream(t);
        if (!q.load(t))
            EXPECT_FALSE(q.LastLoadError().isEmpty()) << cut;
    }
    // The XOR with a value other than zero changes every byte it is applied to. Zero high bytes
    // become 5A, so a count of 3 can turn into 5A000003, over 1.5 billion entries that the data
    // cannot supply. A changed letter in a name may still load, so success is accepted.
    for (int at = 0; at < good.size(); ++at) {
        QByteArray mutated = good;
        mutated[at] = char(mutated[at] ^ 0x5A);
        NamedPou q;
        QDataStream t(mutated);
        vp::prepareStream(t);
        if (!q.load(t))
            EXPECT_FALSE(q.LastLoadError().isEmpty()) << at;
    }
    // The source must read as it did at the start, which also confirms that the link changed for
    // the cycle was restored.
    EXPECT_EQ(ldtest::describe(pou), before);
}

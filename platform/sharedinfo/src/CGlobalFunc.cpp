/*
 * Holds the options, printer, DPI values and a few flags in one shared state object, and puts thin
 * calls to CAppGlobalFunc and vp::Layout beside them. Two longer paths change a POU's
 * declarations: one imports a whole declaration text, the other asks the user about a single new
 * name in a dialog. Both check their input first and stamp the POU with UpdataPouVarTimeID only
 * after the containers have accepted the change. POU lookup goes from the station's own POUs to
 * child POUs and then to the libraries. The options and the printer are owned here, and callers
 * get plain pointers that stay valid only until the object is replaced or released.
 */
#include <sharedinfo/CGlobalFunc.h>

#include <sharedinfo/CDlgAutoVarDeclare.h>
#include <sharedinfo/COptionsInfo.h>

#include "InputNames.h"

#include <common/UiHost.h>
#include <projdata/CBaseDB.h>
#include <projdata/CCheckIdentifierName.h>
#include <projdata/CEditorMainWinBase.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/DeclText.h>
#include <projdata/Layout.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>

#include <QFont>
#include <QFontMetrics>
#include <QPrinter>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Both DPI pairs start at 96, so until one of them is set GetDpiRational gives 1.0 and IsSameDPI
// gives true.
struct SharedState {
    std::unique_ptr<COptionsInfo> options;
    std::unique_ptr<QPrinter> printer;
    int dpiX = 96;
    int dpiY = 96;
    int oldDpiX = 96;
    int oldDpiY = 96;
    bool newVersion = false;
    bool cfcChanged = false;
    bool useNewGridWidth = false;
};

// The object is built on the first call, so code that runs during static initialisation can use it
// too. It is destroyed after main returns, together with the options and printer it still owns.
SharedState& state()
{
    static SharedState s;
    return s;
}

// The text goes into "<![CDATA[" ... "]]>": a "]]>" inside it is closed and
// reopened, which an XML reader joins back to the same characters.
QString cdataSafe(const QString& text)
{
    QString out = text;
    // For "a]]>b" the first section ends after "a]]" and the second starts with ">b", so the three
    // closing characters never stand together inside one section.
    out.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return out;
}

}  // namespace

// --- options ----------------------------------------------------------------------------

COptionsInfo* CGlobalFunc::GetOptionsInfo()
{
    // Null until SetOptionsInfo has been given an object, which is why the zoom functions test the
    // result.
    return state().options.get();
}

// Takes ownership: the previous options are deleted, and null just drops them. Pointers obtained
// earlier from GetOptionsInfo dangle after a replacement.
void CGlobalFunc::SetOptionsInfo(COptionsInfo* options)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the object and keep its
    // address, so setting the same options again must do nothing.
    if (state().options.get() != options)
        state().options.reset(options);
}

// --- output -----------------------------------------------------------------------------

void CGlobalFunc::OutputInformation(const QString& text, int window, bool raise, bool isError, int displayMode)
{
    CAppGlobalFunc::OutputInformation(text, window, raise, isError, displayMode);
}

void CGlobalFunc::OutputInformation(CError* error)
{
    CAppGlobalFunc::OutputInformation(error);
}

void CGlobalFunc::OutputInformation(CFind* find)
{
    CAppGlobalFunc::OutputInformation(find);
}

void CGlobalFunc::OutputClearAll(int window)
{
    CAppGlobalFunc::OutputClearAll(window);
}

// --- printer, screen and zoom -----------------------------------------------------------

QPrinter* CGlobalFunc::GetPrinterInstance()
{
    // The printer is created on first use, so a session that never prints does not pay for it. The
    // caller must not delete the result.
    SharedState& s = state();
    if (!s.printer) {
        s.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        bool ok = false;
        // The variable is read only when a printer is created. Text that is not a number, zero or
        // a negative value leaves the resolution QPrinter chose; after ReleasePrinterInstance the
        // next request reads it again.
        const int dpi = qEnvironmentVariableIntValue("VP_PRINTER_DPI", &ok);
        if (ok && dpi > 0)
            s.printer->setResolution(dpi);
    }
    return s.printer.get();
}

// Lets the printer go before the shared state does. Left alone, it would live until static
// destruction, after a QApplication local to main has gone. The next GetPrinterInstance makes a
// new one.
void CGlobalFunc::ReleasePrinterInstance()
{
    state().printer.reset();
}

void CGlobalFunc::SetSysDPIInfo(int x, int y)
{
    state().dpiX = x;
    state().dpiY = y;
}

void CGlobalFunc::GetSysDPIInfo(int& x, int& y)
{
    x = state().dpiX;
    y = state().dpiY;
}

void CGlobalFunc::ApplyScreenDpi()
{
    // The printer's resolution is for printing only: a chart laid out with
    // it would grow with the printer (a 1200-dpi page gives a grid of 250).
    const double dpi = vp::ui::screenScale() * 96.0;
    // The layout side gets the unrounded value, while the stored pair holds whole numbers. A scale
    // of 1.25 gives 120 for both; the lower bound of 1 keeps a tiny scale from being stored as 0.
    CAppGlobalFunc::SetOSDpi(dpi);
    const int rounded = qMax(1, int(std::lround(dpi)));
    SetSysDPIInfo(rounded, rounded);
}

float CGlobalFunc::GetZoomRatio()
{
    const COptionsInfo* o = GetOptionsInfo();
    return o ? o->GetZoomRatio() : 1.0f;
}

// Without options there is nowhere to keep the ratio: it is dropped, and GetZoomRatio goes on
// returning 1.0.
void CGlobalFunc::SetZoomRatio(float ratio)
{
    if (COptionsInfo* o = GetOptionsInfo())
        o->SetZoomRatio(ratio);
}

// Scale relative to 96 dpi: 144 gives 1.5. Zero or a negative value counts as unscaled, so callers
// can multiply by the result without a test.
double CGlobalFunc::GetSysZoomScale(int dpi)
{
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

void CGlobalFunc::SetOldSysDPIInfo(int x, int y)
{
    state().oldDpiX = x;
    state().oldDpiY = y;
}

void CGlobalFunc::GetOldSysDPIInfo(int& x, int& y)
{
    x = state().oldDpiX;
    y = state().oldDpiY;
}

// Ratio of the current DPI to the old one, taken from the horizontal values alone: 144 now and 96
// before gives 1.5. If either is not positive the result is 1.0, which also avoids a division by
// zero. IsSameDPI compares both axes.
double CGlobalFunc::GetDpiRational()
{
    const SharedState& s = state();
    return s.dpiX > 0 && s.oldDpiX > 0 ? double(s.dpiX) / s.oldDpiX : 1.0;
}

bool CGlobalFunc::IsSameDPI()
{
    return state().dpiX == state().oldDpiX && state().dpiY == state().oldDpiY;
}

void CGlobalFunc::SetNewVersionFlag(bool flag)
{
    state().newVersion = flag;
}

bool CGlobalFunc::GetNewVersionFlag()
{
    return state().newVersion;
}

void CGlobalFunc::SetCFCChanged(bool changed)
{
    state().cfcChanged = changed;
}

bool CGlobalFunc::IsCFCChanged()
{
    return state().cfcChanged;
}

void CGlobalFunc::SetUseNewGridWidthFlag(bool flag)
{
    state().useNewGridWidth = flag;
}

bool CGlobalFunc::GetUseNewGridWidthFlag()
{
    return state().useNewGridWidth;
}

// --- POUs -------------------------------------------------------------------------------

CPOU* CGlobalFunc::GetPOU(const QString& name, bool& fromLibrary)
{
    // Cleared before the first return, so it is true only together with a POU that came from a
    // library.
    fromLibrary = false;
    CStation* station = CAppGlobalFunc::GetStation();
    const QString key = name.trimmed();
    if (!station || key.isEmpty())
        return nullptr;
    // The station's POUs are asked first, so a project POU hides a library POU of the same name.
    CPOU* pou = station->POUs().Lookup(key);
    if (!pou) {
        // An action or transition lives in its parent's own container.
        const int dot = key.indexOf(QLatin1Char('.'));
        // For "Main.Start" the parent is "Main", but the child map is asked for the whole
        // "Main.Start", not for "Start". A leading dot gives no parent name and is not split.
        if (dot > 0)
            if (CPOU* parent = station->POUs().Lookup(key.left(dot)))
                pou = parent->GetChildPOUMap().Lookup(key);
    }
    if (pou)
        return pou;
    if (CBaseLibContainer* libs = station->GetBaseLibContainer()) {
        QString libFile;
        CPOU* libPou = nullptr;
        // Both the return value and the pointer must be good. The library's file name is required
        // by the call but not used here.
        if (libs->GetPOUAndLibName(key, libFile, libPou) && libPou) {
            fromLibrary = true;
            return libPou;
        }
    }
    return nullptr;
}

CPOU* CGlobalFunc::GetPOU(const QString& name)
{
    bool fromLibrary = false;
    return GetPOU(name, fromLibrary);
}

// --- declarations -----------------------------------------------------------------------

int CGlobalFunc::ImportPOUVar(CPOU* pou, const QString& declText, uchar& pouType, QString& returnType,
                              QString& description)
{
    // The reference parameters are written only at the very end, so after an error return the
    // caller still has its old type, return type and description.
    if (!pou)
        return ImportSemanticError;
    CLocalVarContainer* locals = pou->GetLocalVarContainer();
    if (!locals)
        return ImportSemanticError;

    // The text is parsed into a local result, so one that does not parse is refused before a group
    // is made or a container is handed to apply.
    vp::DeclResult parsed;
    QString error;
    const int status = vp::DeclText::parse(declText, parsed, &error);
    if (status != vp::DeclStatus::Ok) {
        CAppGlobalFunc::WriteLog(QStringLiteral("%1: %2").arg(pou->GetPOUName(), error));
        return status == vp::DeclStatus::Syntax ? ImportSyntaxError : ImportSemanticError;
    }

    // A header in the text decides the type; without one the caller's type counts. It is kept in a
    // local because pouType must stay unchanged if a later step fails.
    const quint8 type = parsed.hasHeader ? parsed.pouType : quint8(pouType);
    // A program keeps VAR and VAR_GLOBAL in its own group, named like it.
    CGlobalVarContainer* group = nullptr;
    // Remembers whether the group was created by this call, because only then may a failure delete
    // it again.
    bool madeGroup = false;
    if (type == vp::PouType::Program) {
        CStation* station = CAppGlobalFunc::GetStation();
        if (!station)
            return ImportSemanticError;
        const QString name = pou->GetPOUName().trimmed();
        // The map is keyed by upper-case names, so the group of "Main" is looked up as "MAIN".
        group = station->GetDBContainer().GroupMap().value(name.toUpper());
        if (group && group->GetGroupFlag() != vp::GroupFlag::Program)
            return ImportSemanticError;  // the name belongs to another kind of group
        if (!group) {
            group = CAppGlobalFunc::NewGlobalVarGroup(name, false);
            madeGroup = group != nullptr;
        }
        if (!group)
            return ImportSemanticError;
    }

    // For anything but a program the group is null here, and the local container is the only place
    // offered for the variables.
    const int applied = vp::DeclText::apply(parsed, *locals, group, &error);
    if (applied != vp::DeclStatus::Ok) {
        // Undoes the creation above, so a refused import leaves no empty group behind. A group
        // that existed before is kept.
        if (madeGroup)
            CAppGlobalFunc::DeleteGlobalGroup(group->GetGroupName());
        CAppGlobalFunc::WriteLog(QStringLiteral("%1: %2").arg(pou->GetPOUName(), error));
        return applied == vp::DeclStatus::Syntax ? ImportSyntaxError : ImportSemanticError;
    }
    // A text without a header says nothing about these three, so the caller's values stand.
    if (parsed.hasHeader) {
        pouType = parsed.pouType;
        returnType = parsed.returnType;
        description = parsed.comment;
    }
    pou->UpdataPouVarTimeID();
    return ImportOk;
}

// Gives only the content of the CDATA section; the caller writes the opening and closing markers
// around it. No group gives an empty string.
QString CGlobalFunc::GlobalVarToXMLString(CGlobalVarContainer* group)
{
    return group ? cdataSafe(vp::DeclText::write(*group)) : QString();
}

QString CGlobalFunc::LocalVarToXMLString(CLocalVarContainer* locals)
{
    return locals ? cdataSafe(vp::DeclText::write(*locals)) : QString();
}

QString CGlobalFunc::XMLCDataText(const QString& text)
{
    return cdataSafe(text);
}

// Works in a single pass over the input, so the ampersand of an entity just written is never
// escaped again, as could happen with a chain of replacements in the wrong order.
QString CGlobalFunc::XMLEncodeString(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

// --- automatic declaration ------------------------------------------------------

bool CGlobalFunc::AutoVarDeclare(QString& name, QString type, CPOU* pou, void* reserved, CBaseDB*& var,
                                 QString comment, QString kks, bool instance)
{
    Q_UNUSED(reserved);
    // Set first, so each refusal below hands back a null variable; the name is likewise left as
    // typed until success.
    var = nullptr;
    const QString typed = name.trimmed();
    // The POU that receives the declaration can differ from the one being edited. Names are
    // resolved from pou, while the checks on write access and all changes apply to owner.
    CPOU* owner = CDlgAutoVarDeclare::declaringPou(pou);
    if (!owner || !COptionsInfo::IsVarAutoDec() || !CCheckIdentifierName::IsIdentifier(typed))
        return false;
    // Declared already, or the name of a POU or type: nothing to offer.
    if (vp::input::resolve(pou, typed) || !CCheckIdentifierName().CheckForVar(typed))
        return false;
    // A read-only POU, or one that is not part of the open document (a
    // library POU), is never changed.
    CStation* station = CAppGlobalFunc::GetStation();
    // Comparing pointers matters: a library POU may share its name with a project POU, and a
    // lookup by name alone would then accept it.
    if (!station || owner->GetPOUReadOnlyOrRW() == 1 || station->POUs().Lookup(owner->GetPOUName()) != owner)
        return false;

    CDlgAutoVarDeclare dialog(typed, type, pou, instance, CAppGlobalFunc::GetMainWin());
    dialog.setComment(comment);
    dialog.setKks(kks);
    // Nothing has been changed up to this point, so cancelling needs no undo.
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted)
        return false;

    // The dialog's fields are used from here on, not the arguments, since the user may have edited
    // the name, type or scope.
    const CDlgAutoVarDeclare::Scope scope = dialog.scope();
    vp::VarRecord record;
    record.name = dialog.name();
    record.typeText = dialog.type();
    record.initValue = dialog.initValue();
    record.comment = dialog.comment();
    record.kks = dialog.kks();
    record.kind = scope.kind;
    int err = 0;
    // The new variable belongs to this function until a container accepts it.
    CBaseDB* made = vp::makeVariable(record, err);
    if (!made)
        return false;

    // Stays false if no branch finds a container, which leads to the common cleanup below. The
    // group name is filled only on the branches that touch a group, and decides whether a group
    // change is announced.
    bool added = false;
    QString changedGroup;
    if (scope.kind == vp::VarKind::Global) {
        CGlobalVarContainer* group = CAppGlobalFunc::LookupGlobalVarContainer(scope.group);
        added = group && group->AddCommonVar(made);
        changedGroup = scope.group;
    } else if (owner->GetPOUType() == vp::PouType::Program && scope.kind == vp::VarKind::Internal) {
        // A program keeps its VAR in its own group, named like it.
        CGlobalVarContainer* group = station->GetDBContainer().LookupPRGVarContainer(owner->GetPOUName());
        if (!group)
            group = CAppGlobalFunc::NewGlobalVarGroup(owner->GetPOUName().trimmed(), false);
        // A group of another kind may carry the program's name; it is refused here just as in
        // ImportPOUVar.
        added = group && group->GetGroupFlag() == vp::GroupFlag::Program && group->AddCommonVar(made);
        changedGroup = group ? group->GetGroupName() : QString();
    } else if (CLocalVarContainer* locals = owner->GetLocalVarContainer()) {
        added = locals->AddVar(made, scope.kind);
    }
    // No container took the variable, so it is freed here. The POU's flags are still untouched at
    // this point.
    if (!added) {
        delete made;
        return false;
    }
    // The order counts: the POU is marked changed and not compiled before the calls below announce
    // the change to others.
    owner->SetPOUChanged(true);
    owner->SetPOUChangedForSave(true);
    owner->SetPOUCompiled(false);
    owner->UpdataPouVarTimeID();
    if (!changedGroup.isEmpty())
        CAppGlobalFunc::GlobalVarGroupChanged(QStringList{changedGroup});
    // Instances and calls of a block or function follow its new interface.
    if (owner->GetPOUType() == vp::PouType::FunctionBlock || owner->GetPOUType() == vp::PouType::Function)
        CAppGlobalFunc::UpdateTypeChange(QStringList{owner->GetPOUName().trimmed().toUpper()});
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    // The caller gets the name as it was finally declared, which may differ from the one typed.
    // The pointer is borrowed, as the variable now lives in its container.
    name = made->GetName();
    var = made;
    // The table beside the diagram lists the new variable at once: the
    // workbench reloads the declaring POU's window (an action's is its
    // chart's), whichever editor asked.
    if (CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin())
        if (main->metaObject()->indexOfSlot("RefreshView(QString)") >= 0)
            QMetaObject::invokeMethod(main, "RefreshView", Qt::DirectConnection, Q_ARG(QString, owner->GetPOUName()));
    return true;
}

// --- views ------------------------------------------------------------------------------

void CGlobalFunc::UpdateTypeViewForLib()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    // Reports the library types as changed although nothing is altered here, so that whatever
    // listens to the signal takes them up again.
    emit station->notifyTypeChanged(station->LibTypeMap().keys());
}

// --- data layout ------------------------------------------------------------------

int CGlobalFunc::GetTypeSize(const QString& type)
{
    return vp::Layout::typeSize(type);
}

int CGlobalFunc::GetMemberOffset(const QString& typeOrPou, const QString& path)
{
    return vp::Layout::memberOffset(typeOrPou, path);
}

int CGlobalFunc::GetDirMemberOffset(const QString& owner, const QString& member)
{
    return vp::Layout::dirMemberOffset(owner, member);
}

int CGlobalFunc::GetDirectVarOffset(int area, int byteOffset)
{
    // This and the two functions after it ask the layout object that current() returns, so their
    // answers follow that layout.
    return vp::Layout::current().directVarOffset(area, byteOffset);
}

quint32 CGlobalFunc::GetDataAreaTotalSize()
{
    return vp::Layout::current().totalSize();
}

quint32 CGlobalFunc::GetVarForceFlagAddress(quint16 area, quint32 offset, bool flag)
{
    Q_UNUSED(flag);
    // Kept signed and wide so that a negative "no address" can be told from a large valid one; it
    // is returned as 0xFFFFFFFF. The flag argument has no influence.
    const qint64 address = vp::Layout::current().forceFlagAddress(area, offset);
    return address < 0 ? quint32(0xFFFFFFFF) : quint32(address);
}

// Accepts "Red" as well as "Color#Red" for the type "Color", ignoring case and blanks around the
// type name. "Size#Red" gives -1, as does an unknown value.
int CGlobalFunc::GetEnumIntValue(const QString& type, const QString& text)
{
    QString value = text.trimmed();
    const int hash = value.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        // "TYPE#VALUE" must name this type.
        if (value.left(hash).trimmed().compare(type.trimmed(), Qt::CaseInsensitive) != 0)
            return -1;
        value = value.mid(hash + 1).trimmed();
    }
    int result = 0;
    QString found;
    // The empty tests come first, so an incomplete name such as "#Red" or "Color#" is never looked
    // up.
    if (type.trimmed().isEmpty() || value.isEmpty() ||
        !CAppGlobalFunc::IsEnumConst(type.trimmed() + QLatin1Char('#') + value, result, &found))
        return -1;
    return result;
}

// --- text measures ----------------------------------------------------------------

int CGlobalFunc::GetStringWidth(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // Measures with the view font's face, size and weight. An empty face or a size of 0 leaves
    // QFont's default for that property.
    const tagFont& view = CAppGlobalFunc::GetViewFont();
    QFont font;
    if (!view.face.isEmpty())
        font.setFamily(view.face);
    // The sign of the size is ignored: -12 and 12 both give 12 points. The bounds keep the value
    // acceptable to setPointSize, which needs more than 0.
    if (view.size != 0)
        font.setPointSize(qBound(1, std::abs(view.size), 400));
    font.setBold(view.weight >= 600);
    return QFontMetrics(font).horizontalAdvance(text);
}

// --- small helpers ----------------------------------------------------------------

bool CGlobalFunc::DecodeQString(const QString& text, QStringList& parts, QChar sep)
{
    // Cleared even when the text is empty, so no parts of an earlier call remain. Without the
    // early return, splitting an empty text would give one empty part.
    parts.clear();
    if (text.isEmpty())
        return false;
    // Empty parts are kept so that positions stay fixed: "a;;b" split at ";" gives three parts,
    // the second one empty.
    parts = text.split(sep, Qt::KeepEmptyParts);
    return true;
}

int CGlobalFunc::Round(double value)
{
    // NaN and the infinities give 0, whereas finite values that are too large are clamped below.
    if (!std::isfinite(value))
        return 0;
    // Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Using floor alone
    // would turn -2.5 into -2.
    const double r = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
    // The range is tested before the cast, because converting a double outside the range of int is
    // undefined. 3e9 gives 2147483647.
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

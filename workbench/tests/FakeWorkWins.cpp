/*
 * Keeps the journal the fake windows write to, and turns the frame's requests for work windows
 * into fakes while a FakeWorkWinFactory lives. The type code selects the fake; for POU windows the
 * POU is looked up in the open station and its language decides. The window name set at the end is
 * what note() puts before each call.
 */
#include "FakeWorkWins.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>

#include <QTableView>

namespace wbtest {

QStringList& journal()
{
    static QStringList entries;
    return entries;
}

void note(const CWorkWin* win, const QString& call)
{
    journal() << win->GetWorkWinName() + QLatin1Char(':') + call;
}

namespace {

CWorkWin* pouWindow(CPOU* pou, QWidget* parent, const QString& name)
{
    switch (pou->GetPOULanguage()) {
    case vp::PouLang::LD: return new FakeLdWorkWin(pou, parent, name);
    case vp::PouLang::CFC: return new FakeCfcWorkWin(pou, parent, name);
    case vp::PouLang::SFC: return new FakeSfcWorkWin(pou, parent, name);
    default: return new FakeStWorkWin(pou, parent, name);
    }
}

}  // namespace

FakeWorkWinFactory::FakeWorkWinFactory()
{
    // The journal is static and outlives a test, so a new factory starts it empty.
    journal().clear();
    SetWorkWinFactory([this](int type, QWidget* parent, const QString& name, int) -> CWorkWin* {
        // Counted and hooked before the type is examined, so requests that end in null count too,
        // and a window opened by the hook comes before this one.
        ++calls;
        if (hook)
            hook(type, name);
        CWorkWin* win = nullptr;
        switch (type) {
        case 17:
        case 20:
        case 27: {
            CStation* station = CAppGlobalFunc::GetStation();
            CPOU* pou = station ? station->POUs().Lookup(name) : nullptr;
            // An action's window, as the real factory finds it under any of
            // the three codes: "SEQ.Act1" names the child of SEQ.
            const int dot = name.indexOf(QLatin1Char('.'));
            // For "SEQ.Act1" the dot is at 3: "SEQ" finds the parent and the full "SEQ.ACT1" the
            // child.
            if (!pou && station && dot > 0)
                if (CPOU* parentPou = station->POUs().Lookup(name.left(dot).toUpper()))
                    pou = parentPou->GetChildPOUMap().Lookup(name.toUpper());
            if (!pou)
                return nullptr;
            win = pouWindow(pou, parent, name);
            break;
        }
        case 2: win = new FakeDtWorkWin(parent, name); break;
        case 5: win = new FakeGVarWorkWin(parent, name); break;
        case 22:
        case 23:
        case 24: win = new FakeHWWorkWin(parent, name); break;
        case 26: win = new FakeLibWorkWin(parent, name); break;
        case 28:
        case 29: win = new CViewWorkWin(type, parent); break;
        default: return nullptr;
        }
        win->setWinName(name);
        return win;
    });
}

FakeWorkWinFactory::~FakeWorkWinFactory()
{
    ResetWorkWinFactory();
}

}  // namespace wbtest

void CFakeLibWidget::OpenLibPOU(CPOU* pou, QString name)
{
    opened << name + (pou ? QStringLiteral("+pou") : QString());
}

FakeLibWorkWin::FakeLibWorkWin(QWidget* parent, const QString& name)
    : CLibWorkWin(parent, name), m_lib(new CFakeLibWidget(this))
{
}

// The reductions of the ST grammar's rules. A rule method takes its right
// side's entries off the state, symbol and semantic stacks and pushes its
// nonterminal with one item (the automaton then takes the goto); it never
// pushes a state and never moves the token cursor. Until the rules check
// and build the syntax tree, each keeps the item of its rightmost symbol.
#include <iec/CIECParse.h>

#include "StAutomaton.h"

namespace st = vp::iec::st;

void CIECParse::Reduce(int rule)
{
    using Method = void (CIECParse::*)();
    // Rules that share one action share one method.
    static const Method kMethods[] = {
        nullptr,
        &CIECParse::ReduceByRule01, &CIECParse::ReduceByRule02, &CIECParse::ReduceByRule03,
        &CIECParse::ReduceByRule04, &CIECParse::ReduceByRule05, &CIECParse::ReduceByRule06,
        &CIECParse::ReduceByRule07, &CIECParse::ReduceByRule07, &CIECParse::ReduceByRule09,
        &CIECParse::ReduceByRule10, &CIECParse::ReduceByRule11, &CIECParse::ReduceByRule12,
        &CIECParse::ReduceByRule13, &CIECParse::ReduceByRule14, &CIECParse::ReduceByRule15,
        &CIECParse::ReduceByRule16, &CIECParse::ReduceByRule17, &CIECParse::ReduceByRule18,
        &CIECParse::ReduceByRule19, &CIECParse::ReduceByRule20, &CIECParse::ReduceByRule20,
        &CIECParse::ReduceByRule22, &CIECParse::ReduceByRule23, &CIECParse::ReduceByRule24,
        &CIECParse::ReduceByRule25, &CIECParse::ReduceByRule26, &CIECParse::ReduceByRule27,
        &CIECParse::ReduceByRule28, &CIECParse::ReduceByRule29, &CIECParse::ReduceByRule30,
        &CIECParse::ReduceByRule31, &CIECParse::ReduceByRule32, &CIECParse::ReduceByRule33,
        &CIECParse::ReduceByRule34, &CIECParse::ReduceByRule35, &CIECParse::ReduceByRule36,
        &CIECParse::ReduceByRule37, &CIECParse::ReduceByRule38, &CIECParse::ReduceByRule39,
        &CIECParse::ReduceByRule40, &CIECParse::ReduceByRule40, &CIECParse::ReduceByRule40,
        &CIECParse::ReduceByRule40, &CIECParse::ReduceByRule44, &CIECParse::ReduceByRule45,
        &CIECParse::ReduceByRule46, &CIECParse::ReduceByRule47, &CIECParse::ReduceByRule48,
        &CIECParse::ReduceByRule49, &CIECParse::ReduceByRule50, &CIECParse::ReduceByRule51,
        &CIECParse::ReduceByRule52, &CIECParse::ReduceByRule53, &CIECParse::ReduceByRule54,
        &CIECParse::ReduceByRule55, &CIECParse::ReduceByRule55, &CIECParse::ReduceByRule57,
        &CIECParse::ReduceByRule58, &CIECParse::ReduceByRule59, &CIECParse::ReduceByRule60,
        &CIECParse::ReduceByRule61, &CIECParse::ReduceByRule62, &CIECParse::ReduceByRule63,
        &CIECParse::ReduceByRule64, &CIECParse::ReduceByRule65, &CIECParse::ReduceByRule66,
        &CIECParse::ReduceByRule67, &CIECParse::ReduceByRule68, &CIECParse::ReduceByRule69,
        &CIECParse::ReduceByRule70, &CIECParse::ReduceByRule71, &CIECParse::ReduceByRule72,
        &CIECParse::ReduceByRule73, &CIECParse::ReduceByRule74, &CIECParse::ReduceByRule75,
        &CIECParse::ReduceByRule76, &CIECParse::ReduceByRule77, &CIECParse::ReduceByRule78,
        &CIECParse::ReduceByRule79, &CIECParse::ReduceByRule80, &CIECParse::ReduceByRule81,
        &CIECParse::ReduceByRule82, &CIECParse::ReduceByRule83, &CIECParse::ReduceByRule84,
        &CIECParse::ReduceByRule84, &CIECParse::ReduceByRule86, &CIECParse::ReduceByRule86,
        &CIECParse::ReduceByRule88, &CIECParse::ReduceByRule89, &CIECParse::ReduceByRule90,
        &CIECParse::ReduceByRule91, &CIECParse::ReduceByRule91, &CIECParse::ReduceByRule93,
        &CIECParse::ReduceByRule94, &CIECParse::ReduceByRule95, &CIECParse::ReduceByRule96,
        &CIECParse::ReduceByRule97, &CIECParse::ReduceByRule98, &CIECParse::ReduceByRule99,
        &CIECParse::ReduceByRule100,
    };
    static_assert(sizeof(kMethods) / sizeof(*kMethods) == 101);
    if (rule < 1 || rule > 100)
        return;
    const Method method = kMethods[rule];
    (this->*method)();
}

void CIECParse::ReduceKeepingTopItem(int rule)
{
    const st::Rule& r = st::kRules[rule];
    const tagSemanticItem item = m_semanticStack.isEmpty() ? tagSemanticItem() : m_semanticStack.last();
    StateRemoveTop(r.length);
    SymbolRemoveTop(r.length);
    SemanticRemoveTop(r.length);
    m_symbolStack.append(r.lhs);
    m_semanticStack.append(item);
}

void CIECParse::ReduceByRule76()
{
    ReduceUnit(536);
}


void CIECParse::ReduceByRule01()
{
    ReduceKeepingTopItem(1);
}

void CIECParse::ReduceByRule02()
{
    ReduceKeepingTopItem(2);
}

void CIECParse::ReduceByRule03()
{
    ReduceKeepingTopItem(3);
}

void CIECParse::ReduceByRule04()
{
    ReduceKeepingTopItem(4);
}

void CIECParse::ReduceByRule05()
{
    ReduceKeepingTopItem(5);
}

void CIECParse::ReduceByRule06()
{
    ReduceKeepingTopItem(6);
}

void CIECParse::ReduceByRule07()
{
    ReduceKeepingTopItem(7);
}

void CIECParse::ReduceByRule09()
{
    ReduceKeepingTopItem(9);
}

void CIECParse::ReduceByRule10()
{
    ReduceKeepingTopItem(10);
}

void CIECParse::ReduceByRule11()
{
    ReduceKeepingTopItem(11);
}

void CIECParse::ReduceByRule12()
{
    ReduceKeepingTopItem(12);
}

void CIECParse::ReduceByRule13()
{
    ReduceKeepingTopItem(13);
}

void CIECParse::ReduceByRule14()
{
    ReduceKeepingTopItem(14);
}

void CIECParse::ReduceByRule15()
{
    ReduceKeepingTopItem(15);
}

void CIECParse::ReduceByRule16()
{
    ReduceKeepingTopItem(16);
}

void CIECParse::ReduceByRule17()
{
    ReduceKeepingTopItem(17);
}

void CIECParse::ReduceByRule18()
{
    ReduceKeepingTopItem(18);
}

void CIECParse::ReduceByRule19()
{
    ReduceKeepingTopItem(19);
}

void CIECParse::ReduceByRule20()
{
    ReduceKeepingTopItem(20);
}

void CIECParse::ReduceByRule22()
{
    ReduceKeepingTopItem(22);
}

void CIECParse::ReduceByRule23()
{
    ReduceKeepingTopItem(23);
}

void CIECParse::ReduceByRule24()
{
    ReduceKeepingTopItem(24);
}

void CIECParse::ReduceByRule25()
{
    ReduceKeepingTopItem(25);
}

void CIECParse::ReduceByRule26()
{
    ReduceKeepingTopItem(26);
}

void CIECParse::ReduceByRule27()
{
    ReduceKeepingTopItem(27);
}

void CIECParse::ReduceByRule28()
{
    ReduceKeepingTopItem(28);
}

void CIECParse::ReduceByRule29()
{
    ReduceKeepingTopItem(29);
}

void CIECParse::ReduceByRule30()
{
    ReduceKeepingTopItem(30);
}

void CIECParse::ReduceByRule31()
{
    ReduceKeepingTopItem(31);
}

void CIECParse::ReduceByRule32()
{
    ReduceKeepingTopItem(32);
}

void CIECParse::ReduceByRule33()
{
    ReduceKeepingTopItem(33);
}

void CIECParse::ReduceByRule34()
{
    ReduceKeepingTopItem(34);
}

void CIECParse::ReduceByRule35()
{
    ReduceKeepingTopItem(35);
}

void CIECParse::ReduceByRule36()
{
    ReduceKeepingTopItem(36);
}

void CIECParse::ReduceByRule37()
{
    ReduceKeepingTopItem(37);
}

void CIECParse::ReduceByRule38()
{
    ReduceKeepingTopItem(38);
}

void CIECParse::ReduceByRule39()
{
    ReduceKeepingTopItem(39);
}

void CIECParse::ReduceByRule40()
{
    ReduceKeepingTopItem(40);
}

void CIECParse::ReduceByRule44()
{
    ReduceKeepingTopItem(44);
}

void CIECParse::ReduceByRule45()
{
    ReduceKeepingTopItem(45);
}

void CIECParse::ReduceByRule46()
{
    ReduceKeepingTopItem(46);
}

void CIECParse::ReduceByRule47()
{
    ReduceKeepingTopItem(47);
}

void CIECParse::ReduceByRule48()
{
    ReduceKeepingTopItem(48);
}

void CIECParse::ReduceByRule49()
{
    ReduceKeepingTopItem(49);
}

void CIECParse::ReduceByRule50()
{
    ReduceKeepingTopItem(50);
}

void CIECParse::ReduceByRule51()
{
    ReduceKeepingTopItem(51);
}

void CIECParse::ReduceByRule52()
{
    ReduceKeepingTopItem(52);
}

void CIECParse::ReduceByRule53()
{
    ReduceKeepingTopItem(53);
}

void CIECParse::ReduceByRule55()
{
    ReduceKeepingTopItem(55);
}

void CIECParse::ReduceByRule58()
{
    ReduceKeepingTopItem(58);
}

void CIECParse::ReduceByRule59()
{
    ReduceKeepingTopItem(59);
}

void CIECParse::ReduceByRule60()
{
    ReduceKeepingTopItem(60);
}

void CIECParse::ReduceByRule61()
{
    ReduceKeepingTopItem(61);
}

void CIECParse::ReduceByRule63()
{
    ReduceKeepingTopItem(63);
}

void CIECParse::ReduceByRule64()
{
    ReduceKeepingTopItem(64);
}

void CIECParse::ReduceByRule65()
{
    ReduceKeepingTopItem(65);
}

void CIECParse::ReduceByRule66()
{
    ReduceKeepingTopItem(66);
}

void CIECParse::ReduceByRule67()
{
    ReduceKeepingTopItem(67);
}

void CIECParse::ReduceByRule69()
{
    ReduceKeepingTopItem(69);
}

void CIECParse::ReduceByRule70()
{
    ReduceKeepingTopItem(70);
}

void CIECParse::ReduceByRule71()
{
    ReduceKeepingTopItem(71);
}

void CIECParse::ReduceByRule73()
{
    ReduceKeepingTopItem(73);
}

void CIECParse::ReduceByRule74()
{
    ReduceKeepingTopItem(74);
}

void CIECParse::ReduceByRule75()
{
    ReduceKeepingTopItem(75);
}

void CIECParse::ReduceByRule77()
{
    ReduceKeepingTopItem(77);
}

void CIECParse::ReduceByRule78()
{
    ReduceKeepingTopItem(78);
}

void CIECParse::ReduceByRule79()
{
    ReduceKeepingTopItem(79);
}

void CIECParse::ReduceByRule80()
{
    ReduceKeepingTopItem(80);
}

void CIECParse::ReduceByRule81()
{
    ReduceKeepingTopItem(81);
}

void CIECParse::ReduceByRule82()
{
    ReduceKeepingTopItem(82);
}

void CIECParse::ReduceByRule83()
{
    ReduceKeepingTopItem(83);
}

void CIECParse::ReduceByRule84()
{
    ReduceKeepingTopItem(84);
}

void CIECParse::ReduceByRule86()
{
    ReduceKeepingTopItem(86);
}

void CIECParse::ReduceByRule88()
{
    ReduceKeepingTopItem(88);
}

void CIECParse::ReduceByRule89()
{
    ReduceKeepingTopItem(89);
}

void CIECParse::ReduceByRule90()
{
    ReduceKeepingTopItem(90);
}

void CIECParse::ReduceByRule91()
{
    ReduceKeepingTopItem(91);
}

void CIECParse::ReduceByRule93()
{
    ReduceKeepingTopItem(93);
}

void CIECParse::ReduceByRule94()
{
    ReduceKeepingTopItem(94);
}

void CIECParse::ReduceByRule95()
{
    ReduceKeepingTopItem(95);
}

void CIECParse::ReduceByRule96()
{
    ReduceKeepingTopItem(96);
}

void CIECParse::ReduceByRule97()
{
    ReduceKeepingTopItem(97);
}

void CIECParse::ReduceByRule98()
{
    ReduceKeepingTopItem(98);
}

void CIECParse::ReduceByRule99()
{
    ReduceKeepingTopItem(99);
}

void CIECParse::ReduceByRule100()
{
    ReduceKeepingTopItem(100);
}

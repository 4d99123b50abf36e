/*
 * Converts between one-line rung texts and the element tree of a ladder POU. buildBody gives each
 * line its own Parser, a recursive descent reader that creates elements in the POU as it reads and
 * joins them by id. In the other direction, describe dumps the whole tree with box types and
 * hidden pins, while compact writes a short line for each network. normalFormError walks the same
 * tree and names a broken rule about its shape. Since parents, children and pin links are held as
 * ids, each walk resolves them through the POU.
 */
#include <samplebuild/RungText.h>

#include <iec/COperatorManager.h>
#include <projdata/CPOU.h>

#include <QSet>

namespace rungtext {

namespace {

// Reads one line with a cursor, i, that only moves forward and is also the position quoted in the
// error texts. A method that fails returns null or false, and elements it has created by then
// remain in the POU.
struct Parser {
    CLDPOU* pou;
    QString s;
    int i = 0;
    QString error;

    void blanks()
    {
        while (i < s.size() && s.at(i) == QLatin1Char(' '))
            ++i;
    }
    // Skips blanks even when the text does not match, so after a peek or a take the cursor stands
    // on a non-blank character or at the end. The match is on a plain prefix, so special forms are
    // tried before falling back to name().
    bool peek(const char* t)
    {
        blanks();
        return s.mid(i).startsWith(QLatin1String(t));
    }
    bool take(const char* t)
    {
        if (!peek(t))
            return false;
        i += int(qstrlen(t));
        return true;
    }
    // Reads a variable name, counting brackets so that an index belongs to it but the bracket
    // closing a group of rows does not. In "A[2]]" the first ] brings depth back to 0 and the
    // second ends the name, giving A[2]. Returns an empty string if no name character follows.
    QString name()
    {
        blanks();
        const int start = i;
        int depth = 0;
        while (i < s.size()) {
            const QChar c = s.at(i);
            if (c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char(']') && depth > 0)
                --depth;
            else if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') ||
                       c == QLatin1Char('%') || c == QLatin1Char('?') || c == QLatin1Char('#')))
                break;
            ++i;
        }
        return s.mid(start, i - start);
    }
    CLDElement* make(int kind) { return pou->CreateElement(kind); }

    // A series of terms; one term stands alone.
    CLDElement* seq()
    {
        QList<CLDElement*> terms;
        while (true) {
            blanks();
            // These marks belong to the caller, so they are left unread: the arrow to rung(), the
            // bar and the parenthesis to the parallel branch in term().
            if (i >= s.size() || peek("=>") || peek("|") || peek(")"))
                break;
            CLDElement* t = term();
            if (!t)
                return nullptr;
            terms << t;
        }
        // Null without an error text: rung() and term() supply their own message for an empty
        // sequence.
        if (terms.isEmpty())
            return nullptr;
        // A series node is made only for two or more terms, because normalForm() rejects one with
        // a single child.
        if (terms.size() == 1)
            return terms.first();
        CLDElement* series = make(LDAnd);
        for (CLDElement* t : terms)
            series->AddChild(t->GetID(), false);
        return series;
    }
    // An operand: up to a blank, '>' or '|' (a nested box brings its own).
    QString operand()
    {
        blanks();
        const int start = i;
        // A closing parenthesis ends the operand too, which lets the last target of "MOV(A -> B)"
        // stop before it. Because > also ends it, the source needs a blank before the arrow.
        while (i < s.size() && s.at(i) != QLatin1Char(' ') && s.at(i) != QLatin1Char('>') &&
               s.at(i) != QLatin1Char('|') && s.at(i) != QLatin1Char(')'))
            ++i;
        return s.mid(start, i - start);
    }
    // A mode-1 assignment element standing for a nested box.
    CLDElement* nested()
    {
        QSet<const CLDPin*> named;
        // The set records which pins the text mentions, so that EN and ENO can be told apart from
        // pins the user asked to see.
        CLDBox* box = boxTerm(&named);
        if (!box)
            return nullptr;
        // As the editor wraps a box: EN and ENO hidden unless the text names
        // them (shown again as the pin command does) or a side would show
        // nothing.
        for (CLDPin* pin : {static_cast<CLDPin*>(box->InPins().first()), static_cast<CLDPin*>(box->OutPins().first())})
            if (!named.contains(pin))
                pin->m_bShown = false;
        box->EnsureFlowPinsShown(pou);
        auto* bracket = static_cast<CLDBracket*>(make(LDBracket));
        // The bracket refers to the box by id, and the caller links its pin to the bracket rather
        // than to the box itself.
        bracket->SetForwarding(box->GetID());
        return bracket;
    }
    // <TYPE[:INST] pin ... [| pin ...]>, pin = [~][!]NAME[=OPERAND]; an
    // operand <...> nests a box. Pins not named keep an empty operand; the
    // named ones are added to named.
    CLDBox* boxTerm(QSet<const CLDPin*>* named = nullptr)
    {
        if (!take("<"))
            return nullptr;
        // The head runs to the first blank, bar or >. For "TON:T1" the part before the first
        // colon, TON, is the type and T1 is the instance; without a colon the instance stays
        // empty.
        QString head = operand();
        QString inst;
        if (head.contains(QLatin1Char(':'))) {
            inst = head.section(QLatin1Char(':'), 1);
            head = head.section(QLatin1Char(':'), 0, 0);
        }
        CLDBox* box = pou->MakeNewBox(head, nullptr, inst);
        for (CLDInPin* pin : box->InPins())
            pin->SetText(QString());
        for (CLDOutPin* pin : box->OutPins())
            pin->SetText(QString());
        bool outputs = false;
        while (true) {
            blanks();
            if (take(">"))
                break;
            // From the bar on, names are looked up among the output pins only.
            if (take("|")) {
                outputs = true;
                continue;
            }
            if (i >= s.size()) {
                error = QStringLiteral("missing > at %1").arg(i);
                return nullptr;
            }
            // The two signs may come in either order, so both ~!EN and !~EN hide and negate the
            // pin.
            bool hide = false, negate = false;
            while (true) {
                if (take("~"))
                    hide = true;
                else if (take("!"))
                    negate = true;
                else
                    break;
            }
            // The failed takes above have already skipped blanks, so the name starts right here.
            // An empty name is an error, which also keeps the loop from standing still on an
            // unexpected character.
            const int start = i;
            while (i < s.size() && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('_')))
                ++i;
            const QString pinName = s.mid(start, i - start);
            if (pinName.isEmpty()) {
                error = QStringLiteral("no pin name at %1").arg(i);
                return nullptr;
            }
            QString text;
            CLDElement* link = nullptr;
            if (take("=")) {
                if (peek("<")) {
                    link = nested();
                    if (!link)
                        return nullptr;
                } else {
                    // An empty operand works only directly before > or |, as in "OUT=>". operand()
                    // skips blanks first, so in "IN0= IN1=3" the text IN1=3 would go to IN0. To
                    // leave a pin in the middle empty, omit it or write its name without the
                    // equals sign.
                    text = operand();
                }
            }
            // An extensible operator grows the inputs it is given.
            if (!outputs && COperatorManager::CanOperatorAddInput(head) && pinName.startsWith(QLatin1String("IN"))) {
                bool known = false;
                for (CLDInPin* pin : box->InPins())
                    known = known || pin->GetPinName().compare(pinName, Qt::CaseInsensitive) == 0;
                // Adds one input at a time and renames the pins after each, until the last one
                // bears the wanted name. The limit of 64 ends the search for a name that never
                // turns up, such as INX; the lookup below then reports the pin as missing.
                for (int guard = 0; !known && guard < 64; ++guard) {
                    box->AppendInPin(QString(), QString());
                    pou->UpdateOperatorPinName(box);
                    known = box->InPins().last()->GetPinName().compare(pinName, Qt::CaseInsensitive) == 0;
                }
            }
            bool found = false;
            if (!outputs) {
                // Names match without regard to case. Being named also sets the visibility, so a
                // pin written without ~ becomes shown, and a pin named twice keeps the later text
                // and signs.
                for (CLDInPin* pin : box->InPins())
                    if (pin->GetPinName().compare(pinName, Qt::CaseInsensitive) == 0) {
                        pin->SetText(text);
                        pin->m_bShown = !hide;
                        pin->m_bNegated = negate;
                        if (link)
                            pin->SetLinkElementID(link->GetID());
                        if (named)
                            named->insert(pin);
                        found = true;
                        break;
                    }
            } else {
                for (CLDOutPin* pin : box->OutPins())
                    if (pin->GetPinName().compare(pinName, Qt::CaseInsensitive) == 0) {
                        pin->SetText(text);
                        pin->m_bShown = !hide;
                        pin->m_bNegated = negate;
                        if (named)
                            named->insert(pin);
                        found = true;
                        break;
                    }
            }
            // Reached for a misspelt name, but also for a pin written on the wrong side of the
            // bar.
            if (!found) {
                error = QStringLiteral("no pin %1 on %2").arg(pinName, head);
                return nullptr;
            }
        }
        return box;
    }
    // MOV([!]SRC -> [!]Y1 [!]Y2 ...): an assignment element in mode 2;
    // SRC may be a nested box.
    CLDElement* assignTerm()
    {
        // The caller has already consumed "MOV(". For "!A -> B !C)" the input pin gets A and is
        // negated, then output pins B and C are appended and only C is negated.
        auto* bracket = static_cast<CLDBracket*>(make(LDBracket));
        const bool negate = take("!");
        bracket->GetInPin()->m_bNegated = negate;
        if (peek("<")) {
            CLDElement* link = nested();
            if (!link)
                return nullptr;
            bracket->GetInPin()->SetLinkElementID(link->GetID());
            bracket->GetInPin()->SetText(QString());
        } else {
            bracket->GetInPin()->SetText(operand());
        }
        if (!take("->")) {
            error = QStringLiteral("missing -> at %1").arg(i);
            return nullptr;
        }
        // Targets are separated by blanks alone, and the list runs until the closing parenthesis,
        // which is consumed here.
        while (!take(")")) {
            if (i >= s.size()) {
                error = QStringLiteral("missing ) at %1").arg(i);
                return nullptr;
            }
            // The sign stands before the operand in the text, so it has to be read before
            // operand() moves the cursor on.
            const bool neg = take("!");
            bracket->AppendOutPin(operand())->m_bNegated = neg;
        }
        return bracket;
    }
    CLDElement* term()
    {
        if (peek("<"))
            return boxTerm();
        // Must come before the contact case, where name() would take MOV as a variable and stop at
        // the parenthesis.
        if (take("MOV("))
            return assignTerm();
        // "(A B | /C)" becomes a parallel node with two children: a series of A and B, and a
        // negated contact C. seq() stops at each bar, and the loop consumes it.
        if (take("(")) {
            CLDElement* parallel = make(LDOr);
            do {
                CLDElement* branch = seq();
                if (!branch) {
                    error = QStringLiteral("empty branch at %1").arg(i);
                    return nullptr;
                }
                parallel->AddChild(branch->GetID(), false);
            } while (take("|"));
            if (!take(")")) {
                error = QStringLiteral("missing ) at %1").arg(i);
                return nullptr;
            }
            return parallel;
        }
        const bool negated = take("/");
        const QString n = name();
        if (n.isEmpty()) {
            error = QStringLiteral("no operand at %1").arg(i);
            return nullptr;
        }
        auto* contact = static_cast<CLDContact*>(make(LDContact));
        contact->SetText(n);
        contact->SetNegated(negated);
        return contact;
    }
    // Reads the comma-separated list to the right of an arrow and appends each output to assign in
    // text order. Calls itself through rung() for grouped rows.
    bool outputs(CLDElement* assign)
    {
        // In this do loop a continue jumps to the take(",") test, not to the top of the body. Each
        // finished output therefore goes on only if a comma follows.
        do {
            if (take("[")) {
                CLDElement* branches = make(LDBranches);
                do {
                    // Each row is a full rung with its own assign node and an optional condition.
                    // "A => [B => Y1 ; => Y2], Y3" gives the outer node the children A, the branch
                    // point and Y3; the first row holds B and Y1, the second just Y2.
                    CLDElement* row = make(LDAssign);
                    if (!rung(row))
                        return false;
                    branches->AddChild(row->GetID(), false);
                } while (take(";"));
                if (!take("]")) {
                    error = QStringLiteral("missing ] at %1").arg(i);
                    return false;
                }
                assign->AddChild(branches->GetID(), false);
                continue;
            }
            if (take("MOV(")) {
                CLDElement* a = assignTerm();
                if (!a)
                    return false;
                assign->AddChild(a->GetID(), false);
                continue;
            }
            // The slash comes before any prefix: /S:Y1 is a negated set coil and /RET a negated
            // return.
            const bool negated = take("/");
            if (take("RET")) {
                auto* r = static_cast<CLDReturn*>(make(LDReturn));
                r->SetNegated(negated);
                assign->AddChild(r->GetID(), false);
                continue;
            }
            if (take("JMP:")) {
                auto* j = static_cast<CLDJump*>(make(LDJump));
                j->SetNegated(negated);
                j->SetText(name());
                assign->AddChild(j->GetID(), false);
                continue;
            }
            // Kind 0 is a plain coil, 1 is set and 2 is reset; describeElement() and compactTerm()
            // turn the same numbers back into prefixes. One prefix at most is read.
            quint8 kind = 0;
            bool immediate = false;
            if (take("S:"))
                kind = 1;
            else if (take("R:"))
                kind = 2;
            else if (take("I:"))
                immediate = true;
            auto* coil = static_cast<CLDOutput*>(make(LDOutput));
            coil->SetNegated(negated);
            coil->SetCoilKind(kind);
            coil->SetImmediate(immediate);
            coil->SetText(name());
            assign->AddChild(coil->GetID(), false);
        } while (take(","));
        return true;
    }
    // Fills an assign node with the condition first and the outputs after it. compactRung() and
    // normalForm() rely on that order, since only child 0 may be a condition.
    bool rung(CLDElement* assign)
    {
        // A line that starts with the arrow has no condition, and the first output then becomes
        // child 0.
        if (!peek("=>")) {
            CLDElement* input = seq();
            if (!input) {
                if (error.isEmpty())
                    error = QStringLiteral("no input at %1").arg(i);
                return false;
            }
            assign->AddChild(input->GetID(), false);
        }
        if (!take("=>")) {
            error = QStringLiteral("missing => at %1").arg(i);
            return false;
        }
        return outputs(assign);
    }
};

// Appends the full form of an element and everything below it to out. Unlike compactTerm(), it
// writes every pin of a box, even an empty one, so two trees that differ in a hidden pin give
// different texts.
void describeElement(CLDPOU* pou, const CLDElement* e, QString& out)
{
    switch (e->GetKind()) {
    case LDContact:
        out += (static_cast<const CLDContact*>(e)->IsNegated() ? QStringLiteral("/") : QString()) + e->GetText();
        return;
    case LDOutput: {
        auto* c = static_cast<const CLDOutput*>(e);
        out += QStringLiteral("coil(%1%2%3%4)")
                   .arg(c->IsNegated() ? QStringLiteral("/") : QString())
                   .arg(c->GetCoilKind() == 1 ? QStringLiteral("S:") : c->GetCoilKind() == 2 ? QStringLiteral("R:") : QString())
                   .arg(c->IsImmediate() ? QStringLiteral("I:") : QString())
                   .arg(c->GetText());
        return;
    }
    case LDJump:
        out += QStringLiteral("jmp(%1%2)").arg(static_cast<const CLDJump*>(e)->IsNegated() ? "/" : "").arg(e->GetText());
        return;
    case LDReturn:
        out += QStringLiteral("ret(%1)").arg(static_cast<const CLDReturn*>(e)->IsNegated() ? "/" : "");
        return;
    case LDBox: {
        auto* b = static_cast<const CLDBox*>(e);
        out += QLatin1Char('<') + b->GetText();
        if (b->GetBoxType() == LDBoxFB)
            out += QLatin1Char(':') + b->GetInstanceName();
        out += QStringLiteral("/%1").arg(b->GetBoxType());
        auto pinText = [&](auto* pin) {
            out += QLatin1Char(' ');
            if (!pin->m_bShown)
                out += QLatin1Char('~');
            if (pin->m_bNegated)
                out += QLatin1Char('!');
            out += pin->GetPinName() + QLatin1Char('=') + pin->GetText();
        };
        for (const CLDInPin* pin : b->InPins()) {
            pinText(pin);
            // The linked element is written straight after the pin's own text. An id that leads to
            // no element shows as a question mark and the number, so a broken link stays visible
            // in the dump.
            if (pin->GetLinkElementID() > 0) {
                if (const CLDElement* l = pou->GetElement(pin->GetLinkElementID()))
                    describeElement(pou, l, out);
                else
                    out += QStringLiteral("?%1").arg(pin->GetLinkElementID());
            }
        }
        out += QStringLiteral(" |");
        for (const CLDOutPin* pin : b->OutPins())
            pinText(pin);
        out += QLatin1Char('>');
        return;
    }
    case LDBracket: {
        auto* b = static_cast<const CLDBracket*>(e);
        // In mode 1 the bracket merely stands for the box it forwards to, so the box is written in
        // its place and the bracket leaves no trace.
        if (b->GetMode() == 1) {
            if (const CLDElement* l = pou->GetElement(b->GetLinkedID()))
                describeElement(pou, l, out);
            else
                out += QStringLiteral("?%1").arg(b->GetLinkedID());
            return;
        }
        out += QStringLiteral("MOV(");
        if (const CLDInPin* in = b->GetInPin()) {
            if (in->m_bNegated)
                out += QLatin1Char('!');
            if (const CLDElement* l = pou->GetElement(in->GetLinkElementID()))
                describeElement(pou, l, out);
            else
                out += in->GetText();
        }
        out += QStringLiteral(" ->");
        for (const CLDOutPin* pin : b->OutPins())
            out += QLatin1Char(' ') + QString(pin->m_bNegated ? QStringLiteral("!") : QString()) + pin->GetText();
        out += QLatin1Char(')');
        return;
    }
    default: break;
    }
    // Indexed by element kind, from 0 to 11. Kinds that return from the switch never get here; a
    // new kind needs either a case above or an entry at its own index.
    static const char* names[] = {"root", "or", "and", "box", "bracket", "", "", "", "", "assign", "net", "branches"};
    out += QLatin1String(names[e->GetKind()]);
    if (auto* n = qobject_cast<const CLDNetwork*>(e))
        out += QStringLiteral("<%1|%2>").arg(n->GetLabel(), n->GetComment());
    out += QLatin1Char('{');
    bool first = true;
    for (int id : e->Children()) {
        if (!first)
            out += QLatin1Char(' ');
        first = false;
        if (const CLDElement* c = pou->GetElement(id))
            describeElement(pou, c, out);
        else
            out += QStringLiteral("?%1").arg(id);
    }
    out += QLatin1Char('}');
}

QString compactTerm(CLDPOU* pou, const CLDElement* e);
// Declared ahead because the two functions call each other: a branch point writes its rows as
// rungs, and a rung writes its parts as terms.
QString compactRung(CLDPOU* pou, const CLDElement* assign);

// Writes an element in the short notation the Parser uses. A null element gives a lone question
// mark, and a kind without a case gives a question mark with its number.
QString compactTerm(CLDPOU* pou, const CLDElement* e)
{
    if (!e)
        return QStringLiteral("?");
    QStringList parts;
    switch (e->GetKind()) {
    case LDContact:
        return (static_cast<const CLDContact*>(e)->IsNegated() ? QStringLiteral("/") : QString()) + e->GetText();
    case LDAnd:
        for (int id : e->Children())
            parts << compactTerm(pou, pou->GetElement(id));
        return parts.join(QLatin1Char(' '));
    case LDOr:
        for (int id : e->Children())
            parts << compactTerm(pou, pou->GetElement(id));
        return QLatin1Char('(') + parts.join(QStringLiteral(" | ")) + QLatin1Char(')');
    case LDOutput: {
        auto* c = static_cast<const CLDOutput*>(e);
        return QString(c->IsNegated() ? QStringLiteral("/") : QString()) +
               (c->GetCoilKind() == 1 ? QStringLiteral("S:") : c->GetCoilKind() == 2 ? QStringLiteral("R:") : QString()) +
               (c->IsImmediate() ? QStringLiteral("I:") : QString()) + e->GetText();
    }
    case LDReturn:
        return QString(static_cast<const CLDReturn*>(e)->IsNegated() ? QStringLiteral("/") : QString()) +
               QStringLiteral("RET");
    case LDJump:
        return QString(static_cast<const CLDJump*>(e)->IsNegated() ? QStringLiteral("/") : QString()) +
               QStringLiteral("JMP:") + e->GetText();
    case LDBranches:
        for (int id : e->Children())
            parts << compactRung(pou, pou->GetElement(id));
        return QLatin1Char('[') + parts.join(QStringLiteral(" ; ")) + QLatin1Char(']');
    case LDBox: {
        auto* b = static_cast<const CLDBox*>(e);
        QString out = QLatin1Char('<') + b->GetText();
        if (b->GetBoxType() == LDBoxFB && !b->GetInstanceName().isEmpty())
            out += QLatin1Char(':') + b->GetInstanceName();
        auto pinText = [&](auto* pin, const CLDElement* linked) {
            // A pin that is shown, not negated, without text and without a link says nothing and
            // is left out. A hidden pin is still written, for instance as ~EN=.
            if (pin->GetText().isEmpty() && !linked && pin->m_bShown && !pin->m_bNegated)
                return;
            out += QLatin1Char(' ') + QString(pin->m_bShown ? QString() : QStringLiteral("~")) +
                   QString(pin->m_bNegated ? QStringLiteral("!") : QString()) + pin->GetPinName() + QLatin1Char('=') +
                   (linked ? compactTerm(pou, linked) : pin->GetText());
        };
        for (const CLDInPin* pin : b->InPins())
            pinText(pin, pou->GetElement(pin->GetLinkElementID()));
        QString outs;
        // pinText appends to out, so out is swapped for an empty string while the output pins are
        // written. With "<ADD IN0=A" set aside, out collects " OUT=B"; after the second swap outs
        // holds that part, and the result is "<ADD IN0=A | OUT=B>". If no output has anything to
        // say, the bar is dropped as well.
        std::swap(out, outs);
        for (const CLDOutPin* pin : b->OutPins())
            pinText(pin, nullptr);
        std::swap(out, outs);
        if (!outs.isEmpty())
            out += QStringLiteral(" |") + outs;
        return out + QLatin1Char('>');
    }
    case LDBracket: {
        auto* b = static_cast<const CLDBracket*>(e);
        if (b->GetMode() == 1)
            return compactTerm(pou, pou->GetElement(b->GetLinkedID()));
        QString out = QStringLiteral("MOV(");
        if (const CLDInPin* in = b->GetInPin()) {
            if (in->m_bNegated)
                out += QLatin1Char('!');
            const CLDElement* l = pou->GetElement(in->GetLinkElementID());
            out += l ? compactTerm(pou, l) : in->GetText();
        }
        out += QStringLiteral(" ->");
        for (const CLDOutPin* pin : b->OutPins())
            out += QLatin1Char(' ') + QString(pin->m_bNegated ? QStringLiteral("!") : QString()) + pin->GetText();
        return out + QLatin1Char(')');
    }
    default: return QStringLiteral("?%1").arg(e->GetKind());
    }
}

QString compactRung(CLDPOU* pou, const CLDElement* assign)
{
    // A missing or childless assign node gives an empty string, without even an arrow.
    if (!assign || assign->ChildCount() == 0)
        return QString();
    QStringList outputs;
    QString condition;
    for (int i = 0; i < assign->ChildCount(); ++i) {
        const CLDElement* c = pou->GetElement(assign->GetChildID(i));
        const int k = c ? c->GetKind() : -1;
        // Only child 0 can be the condition, and only if its kind is one that carries logic.
        // Contact A followed by coil Y and a jump to End gives "A => Y, JMP:End"; with the coil as
        // child 0 the line starts with the arrow.
        if (i == 0 && (k == LDOr || k == LDAnd || k == LDBox || k == LDContact))
            condition = compactTerm(pou, c) + QLatin1Char(' ');
        else
            outputs << compactTerm(pou, c);
    }
    return condition + QStringLiteral("=>") + (outputs.isEmpty() ? QString() : QLatin1Char(' ') + outputs.join(QStringLiteral(", ")));
}

// Stops descending once why has a text, so the fault reported comes from the first faulty node met
// in depth-first order.
void normalForm(CLDPOU* pou, const CLDElement* e, QString& why)
{
    if (!why.isEmpty() || !e)
        return;
    const int k = e->GetKind();
    const CLDElement* parent = pou->GetElement(e->GetParentID());
    // A series directly inside a series, or a parallel inside a parallel, could be merged into its
    // parent, and one with fewer than two children is no group at all. The first condition in this
    // chain that holds supplies the message.
    if ((k == LDAnd || k == LDOr) && parent && parent->GetKind() == k)
        why = QStringLiteral("node %1 of kind %2 directly in one of its kind").arg(e->GetID()).arg(k);
    else if ((k == LDAnd || k == LDOr) && e->ChildCount() < 2)
        why = QStringLiteral("node %1 with %2 children").arg(e->GetID()).arg(e->ChildCount());
    else if (k == LDNetwork && (e->ChildCount() != 1 || pou->GetElement(e->GetChildID(0))->GetKind() != LDAssign))
        why = QStringLiteral("network %1 without its one assign node").arg(e->GetID());
    else if (k == LDBranches && e->ChildCount() < 2)
        why = QStringLiteral("branch point %1 with %2 rows").arg(e->GetID()).arg(e->ChildCount());
    // The outputs start at index 1 at the latest, so a contact, box, series or parallel found from
    // there on is misplaced.
    if (k == LDAssign)
        for (int i = 1; i < e->ChildCount(); ++i) {
            const int ck = pou->GetElement(e->GetChildID(i))->GetKind();
            if (ck == LDOr || ck == LDAnd || ck == LDContact || ck == LDBox)
                why = QStringLiteral("assign node %1 has a condition at %2").arg(e->GetID()).arg(i);
        }
    for (int id : e->Children())
        normalForm(pou, pou->GetElement(id), why);
}

}  // namespace

// Adds one network for each line. It stops at the first bad line, leaving the networks built up to
// then in the POU and the relations not calculated, so after false the body is incomplete. The
// error pointer may be null.
bool buildBody(CLDPOU* pou, const QStringList& lines, QString* error)
{
    CLDElement* root = pou->Root();
    bool first = true;
    for (const QString& line : lines) {
        Parser p{pou, line, 0, QString()};
        CLDNetwork* network = nullptr;
        CLDElement* assign = nullptr;
        // A body that holds just one network with an empty assign node has that network filled by
        // the first line instead of keeping a blank rung on top. If the node already has children,
        // the line is appended as a new network.
        if (first && root->ChildCount() == 1) {
            network = qobject_cast<CLDNetwork*>(pou->GetElement(root->GetChildID(0)));
            assign = network ? pou->GetElement(network->GetChildID(0)) : nullptr;
            if (assign && assign->ChildCount() > 0)
                network = nullptr;
        }
        first = false;
        if (!network) {
            network = static_cast<CLDNetwork*>(pou->CreateElement(LDNetwork));
            root->AddChild(network->GetID(), false);
            assign = pou->CreateElement(LDAssign);
            network->AddChild(assign->GetID(), false);
        }
        const int colon = line.indexOf(QLatin1Char(':'));
        const int arrow = line.indexOf(QLatin1String("=>"));
        // In "L1: A => Y" the colon is at 2 and the arrow at 4 or later, so L1 is the label and
        // parsing starts at 3. Other colons must not count: in "A => S:Y" the colon follows the
        // arrow, and in "<TON:T1 IN=A> => Y" the text before it contains <.
        if (colon > 0 && (arrow < 0 || colon < arrow) && !line.left(colon).contains(QLatin1Char(' ')) &&
            !line.left(colon).contains(QLatin1Char('/')) && !line.left(colon).contains(QLatin1Char('<'))) {
            network->SetLabel(line.left(colon));
            p.i = colon + 1;
        }
        // The comma expression skips trailing blanks before testing for leftovers. In "A => Y )"
        // the rung itself succeeds, but the parenthesis remains and the line is refused as
        // trailing text.
        if (!p.rung(assign) || (p.blanks(), p.i < p.s.size())) {
            if (error)
                *error = line + QStringLiteral(": ") + (p.error.isEmpty() ? QStringLiteral("trailing text") : p.error);
            return false;
        }
    }
    pou->CalcRelation();
    return true;
}

// Gives an empty string if the POU has no root.
QString describe(CLDPOU* pou)
{
    QString out;
    if (const CLDElement* root = pou->Root())
        describeElement(pou, root, out);
    return out;
}

// Does the variable update only for a body that was built completely; on failure the message from
// buildBody is passed on.
bool buildSyncedBody(CLDPOU* pou, const QStringList& lines, QString* error)
{
    if (!buildBody(pou, lines, error))
        return false;
    pou->CalcRelation();
    pou->UpdateForSyncWithVar();
    return true;
}

CLDElement* findElement(const CLDPOU* pou, int kind, const QString& text, int nth)
{
    // The counter stands last in the condition, so it drops only for elements that match in
    // everything else. With nth 1 the first match lowers it to 0 and the second is returned.
    // Matches are counted in the order of Elements(), which need not be their order on the rungs.
    for (CLDElement* e : pou->Elements())
        if (!e->IsDetached() && e->GetKind() == kind && e->GetText() == text && nth-- == 0)
            return e;
    return nullptr;
}

// Returns one entry for each child of the root, so an index in the list equals the network's
// position. An empty network gives an empty line, and a child that is no network gives a question
// mark.
QStringList compact(CLDPOU* pou)
{
    QStringList lines;
    const CLDElement* root = pou->Root();
    if (!root)
        return lines;
    for (int id : root->Children()) {
        const auto* network = qobject_cast<const CLDNetwork*>(pou->GetElement(id));
        if (!network) {
            lines << QStringLiteral("?");
            continue;
        }
        QString line = compactRung(pou, pou->GetElement(network->GetChildID(0)));
        if (!network->GetLabel().isEmpty())
            line = network->GetLabel() + QStringLiteral(": ") + line;
        lines << line;
    }
    return lines;
}

// An empty result means that no rule was broken.
QString normalFormError(CLDPOU* pou)
{
    QString why;
    normalForm(pou, pou->Root(), why);
    return why;
}

}  // namespace rungtext

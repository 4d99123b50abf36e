// Parameter and channel definitions of the module description files: the
// members of CModCFG that read them from the module document, which
// ReadModInfo has loaded.

#include <hwcatalog/CModCFG.h>

#include "CatalogText.h"
#include "ModuleDocument.h"

#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>

#include <cstring>

namespace {

// Markers inside a parameter or channel line such as "Name=Speed,Section=12"; they are matched
// with exact case.
const QString kSection = QStringLiteral("Section=");
const QString kName = QStringLiteral("Name=");

// All readers below share this one document. The file argument they carry does not select another,
// so the right document must be loaded before they are called.
hwcat::ModuleDocument& doc()
{
    return hwcat::ModuleDocument::instance();
}

// The text up to the next ',' (or all of it).
QString upToComma(const QString& text)
{
    const int comma = text.indexOf(QLatin1Char(','));
    return comma < 0 ? text : text.left(comma);
}

// Counts the keys but does not check their numbering. The fill methods then read numbers 1 to
// count, so the keys must run without a gap: with Param1 and Param3 the count is 2, and Param1 and
// Param2 are looked up.
int countKeysStartingWith(const QString& section, const QString& prefix)
{
    int count = 0;
    for (const QString& key : doc().keys(section))
        if (key.startsWith(prefix))
            ++count;
    return count;
}

}  // namespace

QStringList CModCFG::FillKeyList(const QString& file, const QString& section) const
{
    Q_UNUSED(file)
    return doc().keys(section);
}

// Supplies the number that FillModParamValue expects in ParamCount, so it has to run first.
bool CModCFG::FillModOrParamCount(unsigned short& count, const QString& section, const QString& file) const
{
    Q_UNUSED(file)
    count = quint16(countKeysStartingWith(section, QStringLiteral("Param")));
    return true;
}

// Supplies the ChannelCount for FillModChannelValue. Unlike the parameter count, a key matches if
// it holds the word at any position.
bool CModCFG::FillModChannelCount(unsigned short& count, const QString& section, const QString& file) const
{
    Q_UNUSED(file)
    int n = 0;
    for (const QString& key : doc().keys(section))
        if (key.contains(QLatin1String("Channel")))
            ++n;
    count = quint16(n);
    return true;
}

// ParamCount must be set beforehand. Params is overwritten without being freed, so an earlier list
// has to be released first. The new array belongs to the module, and false means it has no
// parameters.
bool CModCFG::FillModParamValue(tagCFG_MOD_GENERAL_INFO& module, const QString& section, const QString& file)
{
    const int n = module.ParamCount;
    if (n == 0) {
        module.Params = nullptr;
        return false;
    }
    // The parentheses zero the entries, so FreeParams finds null pointers in those not yet filled
    // when the loop gives up early.
    module.Params = new tagCFG_PARAM[n]();
    for (int i = 1; i <= n; ++i) {
        QString text = doc().text(section, QStringLiteral("Param") + QString::number(i)).trimmed();
        if (text.isEmpty()) {
            // An empty line drops the whole list; no reader may walk a count
            // over a missing array.
            FreeParams(module.Params, n);
            module.Params = nullptr;
            module.ParamCount = 0;
            return false;
        }
        tagCFG_PARAM& param = module.Params[i - 1];
        const int at = text.indexOf(kName);
        if (at >= 0) {
            // The text now starts behind "Name=", so sections are found only if they follow the
            // name. "Name=Speed,Section=12,Section=13" gives the name "Speed" and two sections.
            text = text.mid(at + kName.size());
            hwcat::CopyTextToField(hwcat::TableText(upToComma(text)), param.Name, sizeof param.Name);
        }
        FillModOrCHParamValue(param, text, file);
    }
    return true;
}

// Makes one section per "Section=" marker in the line: "Section=12,Section=13" makes two and loads
// them under "12" and "13". A section whose data is incomplete keeps its place, because the result
// of the call below is not used; SectionCount thus matches the array.
bool CModCFG::FillModOrCHParamValue(tagCFG_PARAM& param, const QString& line, const QString& file)
{
    const int k = line.count(kSection);
    param.SectionCount = quint32(k);
    if (k == 0) {
        param.Sections = nullptr;
        return true;
    }
    param.Sections = new tagCFG_PARAM_SECTION[k]();
    int from = 0;
    for (int s = 0; s < k; ++s) {
        // Cannot fail within this loop, since k was counted on the same line. Moving from behind
        // the marker makes the next round find the following one.
        const int at = line.indexOf(kSection, from);
        from = at + kSection.size();
        FillModOrCHParamSectionValue(param.Sections[s], upToComma(line.mid(from)).trimmed(), file);
    }
    return true;
}

// Reads the section "Parameter.12" when x is "12". It relies on the record being zeroed, since it
// returns early for the type STRING or a missing class and leaves the remaining fields at 0.
bool CModCFG::FillModOrCHParamSectionValue(tagCFG_PARAM_SECTION& section, const QString& x, const QString& file)
{
    const QString s = QStringLiteral("Parameter.") + x;
    section.Id = doc().number(s, QStringLiteral("Id"));
    const QString type = doc().text(s, QStringLiteral("Type")).trimmed();
    hwcat::CopyTextToField(type, section.Type, sizeof section.Type);
    if (type.compare(QLatin1String("STRING"), Qt::CaseInsensitive) == 0)
        return true;
    const QString cls = doc().text(s, QStringLiteral("Class")).trimmed();
    if (cls.isEmpty())
        return false;
    // Class names are compared with exact case, unlike the type above. A name other than these two
    // is treated as a plain number with Max, Min and Default.
    if (cls == QLatin1String("Symbolic"))
        section.Class = 1;
    else if (cls == QLatin1String("String"))
        section.Class = 2;
    else
        section.Class = 0;
    section.ReadOnly = doc().text(s, QStringLiteral("ReadOnly")).trimmed().isEmpty() ? 1 : 0;
    switch (section.Class) {
    case 1:
        FillParams_SymbolAndValue(section.Symbolic, s, file);
        break;
    case 0:
        section.Simple.Max = doc().number(s, QStringLiteral("Max"));
        section.Simple.Min = doc().number(s, QStringLiteral("Min"));
        section.Simple.Default = doc().number(s, QStringLiteral("Default"));
        break;
    case 2: {
        // The length field counts one byte: longer texts are cut to 255.
        const int len = qMin(doc().number(s, QStringLiteral("Length")), 255);
        if (len > 0) {
            section.String.Length = quint8(len);
            // One extra zeroed byte terminates the text. With a Length of 4 and the default
            // "abcdef", five bytes are allocated and hold "abcd" and a zero.
            section.String.Text = new char[len + 1]();
            const QByteArray bytes =
                vp::local8::encode(vp::local8::truncateBytes(doc().text(s, QStringLiteral("Default")), len));
            std::memcpy(section.String.Text, bytes.constData(), size_t(qMin(bytes.size(), len)));
        } else {
            section.String.Length = 0;
            section.String.Text = nullptr;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

// Pairs Symbol1 with Value1, Symbol2 with Value2 and so on. One empty symbol text drops the whole
// list, and SymbolCount goes back to 0 with it, so that readers walking the count do not touch a
// null array.
bool CModCFG::FillParams_SymbolAndValue(tagPARAM_TYPE_SIMBOLIC& symbolic, const QString& section, const QString& file)
{
    Q_UNUSED(file)
    const int m = countKeysStartingWith(section, QStringLiteral("Symbol"));
    symbolic.SymbolCount = quint32(m);
    if (m == 0) {
        symbolic.Symbols = nullptr;
        return false;
    }
    symbolic.Symbols = new tagPARAM_SYMBOL_ITEM[m]();
    for (int i = 1; i <= m; ++i) {
        const QString text = doc().text(section, QStringLiteral("Symbol") + QString::number(i));
        if (text.isEmpty()) {
            delete[] symbolic.Symbols;
            symbolic.Symbols = nullptr;
            symbolic.SymbolCount = 0;
            return false;
        }
        hwcat::CopyTextToField(text, symbolic.Symbols[i - 1].Text, sizeof symbolic.Symbols[i - 1].Text);
        symbolic.Symbols[i - 1].Value = doc().number(section, QStringLiteral("Value") + QString::number(i));
    }
    symbolic.Default = doc().number(section, QStringLiteral("Default"));
    // -1 is not kept as a default: it is replaced by 1, and a description file cannot select -1
    // itself.
    if (symbolic.Default == -1)
        symbolic.Default = 1;
    return true;
}

// Works like FillModParamValue, with ChannelCount set beforehand and an empty line dropping all
// channels. A channel line reads, for example, "Section=5,Name=In0,Comment=Start, slow".
bool CModCFG::FillModChannelValue(tagCFG_MOD_GENERAL_INFO& module, const QString& section, const QString& file)
{
    const int n = module.ChannelCount;
    if (n == 0) {
        module.Channels = nullptr;
        return false;
    }
    module.Channels = new tagMOD_CHAN_PARAM[n]();
    for (int i = 1; i <= n; ++i) {
        QString text = doc().text(section, QStringLiteral("Channel") + QString::number(i)).trimmed();
        if (text.isEmpty()) {
            FreeChannels(module.Channels, n);
            module.Channels = nullptr;
            module.ChannelCount = 0;
            return false;
        }
        tagMOD_CHAN_PARAM& channel = module.Channels[i - 1];
        // Each marker is looked for only after the one found before it.
        int at = text.indexOf(kSection);
        if (at >= 0) {
            // The text is cut behind each marker found, so the order Section, Name, Comment is
            // required: a Section placed behind Name would take the name out of reach.
            text = text.mid(at + kSection.size());
            FillModChannelSectionValue(channel, upToComma(text).trimmed(), file);
        }
        at = text.indexOf(kName);
        if (at >= 0) {
            text = text.mid(at + kName.size());
            hwcat::CopyTextToField(upToComma(text), channel.Name, sizeof channel.Name);
        }
        const QString commentMarker = QStringLiteral("Comment=");
        at = text.indexOf(commentMarker);
        if (at >= 0) {
            // The comment runs to the end of the line, so it may contain commas, unlike the name.
            const QString comment = hwcat::TableText(text.mid(at + commentMarker.size()));
            delete[] channel.Comment;
            channel.Comment = hwcat::NewLocal8Text(comment, channel.CommentLen);
            // With a Comment marker present the pointer is not left null; an empty comment becomes
            // an empty string of length 0. Channels without the marker keep the null from the
            // zeroed array, so readers must still test for it.
            if (!channel.Comment) {
                channel.Comment = new char[1]();
                channel.CommentLen = 0;
            }
        }
    }
    return true;
}

// Fills the channel from "Channel." plus x and stops at the first missing entry. Fields set before
// that stay set, and FillModChannelValue keeps such a channel in its list.
bool CModCFG::FillModChannelSectionValue(tagMOD_CHAN_PARAM& channel, const QString& x, const QString& file)
{
    const QString s = QStringLiteral("Channel.") + x;
    // A missing or unreadable Id converts to 0 and is accepted; just an explicit -1 is refused.
    const int id = doc().text(s, QStringLiteral("Id")).trimmed().toInt();
    if (id == -1)
        return false;
    channel.Id = id;
    const QString adrType = doc().text(s, QStringLiteral("AdrType")).trimmed();
    if (adrType.isEmpty())
        return false;
    // Stores the code of the first character alone, so "I" and "Input" both give 73. Class is
    // handled the same way below.
    channel.AdrType = adrType.at(0).unicode();
    const QString type = doc().text(s, QStringLiteral("Type")).trimmed();
    if (type.isEmpty())
        return false;
    hwcat::CopyTextToField(type, channel.Type, sizeof channel.Type);
    const QString cls = doc().text(s, QStringLiteral("Class")).trimmed();
    if (cls.isEmpty())
        return false;
    channel.Class = cls.at(0).unicode();
    // Other application versions do not read the entry, and WrapSize keeps its zero from the new
    // array.
    if (CAppGlobalFunc::GetAppVersion() == 2)
        channel.WrapSize = doc().number(s, QStringLiteral("WrapSize"));
    const int count = countKeysStartingWith(s, QStringLiteral("Param"));
    channel.ParamCount = quint16(count);
    if (channel.ParamCount == 0) {
        channel.Params = nullptr;
        return true;
    }
    channel.Params = new tagCFG_PARAM[channel.ParamCount]();
    // Loops over the stored 16-bit count, the same one used for the allocation, not over the wider
    // local count.
    for (int j = 1; j <= channel.ParamCount; ++j) {
        const QString text = doc().text(s, QStringLiteral("Param") + QString::number(j)).trimmed();
        const int at = text.indexOf(kName);
        const QString rest = at < 0 ? QString() : text.mid(at + kName.size());
        // Stricter than the module's own parameters: each line needs a name with at least one
        // section behind it. A single line without them discards the whole parameter list of this
        // channel.
        if (text.isEmpty() || at < 0 || !rest.contains(kSection)) {
            FreeParams(channel.Params, channel.ParamCount);
            channel.Params = nullptr;
            channel.ParamCount = 0;
            return false;
        }
        tagCFG_PARAM& param = channel.Params[j - 1];
        hwcat::CopyTextToField(upToComma(rest), param.Name, sizeof param.Name);
        FillModOrCHParamValue(param, rest, file);
    }
    return true;
}

// Frees the contents through the Ex variant and reports 1 in every case.
char CModCFG::DeleteMODorCHParamInfo(tagCFG_PARAM& param)
{
    DeleteMODorCHParamInfoEx(param);
    return 1;
}

// Releases what the sections own and then the section array; the symbol lists and texts must go
// first because they are reached through it. The record itself is not deleted, since it is usually
// an element of a larger array. Cleared pointers and counts make a second call harmless.
void CModCFG::DeleteMODorCHParamInfoEx(tagCFG_PARAM& param)
{
    for (quint32 i = 0; param.Sections && i < param.SectionCount; ++i) {
        tagCFG_PARAM_SECTION& section = param.Sections[i];
        delete[] section.Symbolic.Symbols;
        section.Symbolic.Symbols = nullptr;
        section.Symbolic.SymbolCount = 0;
        delete[] section.String.Text;
        section.String.Text = nullptr;
        section.String.Length = 0;
    }
    delete[] param.Sections;
    param.Sections = nullptr;
    param.SectionCount = 0;
}

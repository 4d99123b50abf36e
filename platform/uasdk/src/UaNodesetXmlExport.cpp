/*
 * Writes the nodes of one namespace of a Nodeset as a UANodeSet XML document, to a device or to a
 * file that is replaced only on success. The path form opens the file and hands it to the device
 * form, which runs a Writer. The Writer streams namespace table, models, aliases and then the
 * nodes, without going back. Aliases precede the nodes that use them, so the node list is walked
 * twice: once to collect type ids, once to write. Both walks use the same alias lookup, which
 * keeps declared and used names in step.
 */
#include <uasdk/UaNodesetXmlExport.h>

#include <QIODevice>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <map>
#include <set>

namespace UaBase {

namespace {

// Readers compare namespace names character by character, so these strings are part of the format
// and must stay exactly as they are.
const char kNodeSetNamespace[] = "http://opcfoundation.org/UA/2011/03/UANodeSet.xsd";
const char kTypesNamespace[] = "http://opcfoundation.org/UA/2008/02/Types.xsd";

// Names of the standard data and reference types that get an alias.
const std::map<quint32, const char*>& standardTypeNames()
{
    // Built once, on first use. The values are string literals, so aliasName() can hand out the
    // pointers for the life of the program. writeValue() also takes the element names of scalars
    // from here, so the spelling of a built-in type's entry affects values as well as aliases.
    static const std::map<quint32, const char*> names = {
        {UaId::Boolean, "Boolean"},
        {UaId::SByte, "SByte"},
        {UaId::Byte, "Byte"},
        {UaId::Int16, "Int16"},
        {UaId::UInt16, "UInt16"},
        {UaId::Int32, "Int32"},
        {UaId::UInt32, "UInt32"},
        {UaId::Int64, "Int64"},
        {UaId::UInt64, "UInt64"},
        {UaId::Float, "Float"},
        {UaId::Double, "Double"},
        {UaId::String, "String"},
        {UaId::NodeId, "NodeId"},
        {UaId::QualifiedName, "QualifiedName"},
        {UaId::LocalizedText, "LocalizedText"},
        {UaId::BaseDataType, "BaseDataType"},
        {UaId::References, "References"},
        {UaId::NonHierarchicalReferences, "NonHierarchicalReferences"},
        {UaId::HierarchicalReferences, "HierarchicalReferences"},
        {UaId::HasChild, "HasChild"},
        {UaId::Organizes, "Organizes"},
        {UaId::HasEventSource, "HasEventSource"},
        {UaId::HasModellingRule, "HasModellingRule"},
        {UaId::HasEncoding, "HasEncoding"},
        {UaId::HasDescription, "HasDescription"},
        {UaId::HasTypeDefinition, "HasTypeDefinition"},
        {UaId::GeneratesEvent, "GeneratesEvent"},
        {UaId::Aggregates, "Aggregates"},
        {UaId::HasSubtype, "HasSubtype"},
        {UaId::HasProperty, "HasProperty"},
        {UaId::HasComponent, "HasComponent"},
        {UaId::HasNotifier, "HasNotifier"},
        {UaId::HasOrderedComponent, "HasOrderedComponent"},
    };
    return names;
}

// Returns nullptr when the id has no alias. The table is keyed by number alone, so other
// namespaces have to be ruled out first: a node in namespace 1 that shares its number with
// HasComponent would otherwise be written under that name.
const char* aliasName(const UaNodeId& id)
{
    if (id.namespaceIndex() != 0)
        return nullptr;
    const auto& names = standardTypeNames();
    auto it = names.find(id.identifierNumeric());
    return it == names.end() ? nullptr : it->second;
}

// XML 1.0 cannot carry control characters other than tab, line feed and carriage return, nor
// unpaired surrogates; such characters become U+FFFD so that the document stays readable.
QString xmlSafe(const QString& text)
{
    // Each UTF-16 unit of input yields one unit of output, so the reserved size is exact. The text
    // 'a', U+0001, 'b' comes out as 'a', U+FFFD, 'b'. Escaping of characters such as the ampersand
    // is left to QXmlStreamWriter.
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid pair is copied whole, and the extra increment keeps its second half from being
        // examined alone. The length test comes before at(i + 1), so a high surrogate at the very
        // end falls through and is replaced.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        const ushort u = c.unicode();
        // A surrogate that gets this far is unpaired. In the sequence D800 0041 just D800 is
        // replaced, because the next unit is judged on its own in the next pass.
        const bool allowed = (u >= 0x20 && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF) || u == 0x09
                             || u == 0x0A || u == 0x0D;
        out += allowed ? c : QChar(QChar::ReplacementCharacter);
    }
    return out;
}

// Produces one document per object. It keeps a reference to the nodeset and a pointer to the
// device, so both must outlive it. Helpers that return early do so before opening an element,
// which keeps start and end calls balanced.
class Writer
{
public:
    Writer(const Nodeset& nodeset, QIODevice& device, quint16 namespaceIndex)
        : m_nodeset(nodeset), m_xml(&device), m_namespaceIndex(namespaceIndex)
    {
        // Set before any output, because writeStartDocument() puts the encoding name into the XML
        // declaration.
        m_xml.setCodec("UTF-8");
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    bool write()
    {
        const std::vector<const BaseNode*> nodes = m_nodeset.nodes(m_namespaceIndex);
        m_xml.writeStartDocument();
        // Declared while no element is open, so both namespaces land on the root element that
        // follows. Elements written later by plain name thereby belong to the default namespace,
        // and value elements get the uax prefix.
        m_xml.writeDefaultNamespace(QString::fromLatin1(kNodeSetNamespace));
        m_xml.writeNamespace(QString::fromLatin1(kTypesNamespace), QStringLiteral("uax"));
        m_xml.writeStartElement(QString::fromLatin1(kNodeSetNamespace), QStringLiteral("UANodeSet"));
        writeNamespaceUris();
        writeModels();
        writeAliases(nodes);
        for (const BaseNode* node : nodes)
            writeNode(*node);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
        // One check at the end is enough: QXmlStreamWriter keeps its error state, so a device
        // write that failed midway still shows here.
        return !m_xml.hasError();
    }

private:
    // Writes the table except entry 0, even though one namespace is exported, because references
    // and data types may point into others. Position gives the index: the first Uri stands for
    // namespace 1, so entries must not be skipped or reordered.
    void writeNamespaceUris()
    {
        const QStringList& uris = m_nodeset.namespaces();
        if (uris.size() < 2)
            return;
        m_xml.writeStartElement(QStringLiteral("NamespaceUris"));
        for (int i = 1; i < uris.size(); ++i)
            m_xml.writeTextElement(QStringLiteral("Uri"), xmlSafe(uris.at(i)));
        m_xml.writeEndElement();
    }

    // Shared by Model and RequiredModel. It has to run straight after the start element, since
    // attributes cannot be added once content has been written.
    void writeModelAttributes(const UaModelTableEntry& model)
    {
        m_xml.writeAttribute(QStringLiteral("ModelUri"), xmlSafe(model.modelUri));
        if (!model.version.isEmpty())
            m_xml.writeAttribute(QStringLiteral("Version"), xmlSafe(model.version));
        if (!model.publicationDate.isEmpty())
            m_xml.writeAttribute(QStringLiteral("PublicationDate"), xmlSafe(model.publicationDate));
    }

    // Lists the models of the nodeset whichever namespace is exported. Requirements go one level
    // deep: the requiredModels of a required entry are not followed.
    void writeModels()
    {
        const std::vector<UaModelTableEntry>& models = m_nodeset.models();
        if (models.empty())
            return;
        m_xml.writeStartElement(QStringLiteral("Models"));
        for (const UaModelTableEntry& model : models) {
            m_xml.writeStartElement(QStringLiteral("Model"));
            writeModelAttributes(model);
            for (const UaModelTableEntry& required : model.requiredModels) {
                m_xml.writeStartElement(QStringLiteral("RequiredModel"));
                writeModelAttributes(required);
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    // Collecting into sets first means that an unused alias is not declared and a repeated one is
    // declared once. It looks at the same data types and references that writeNode() passes to
    // typeText(); a new use of typeText() there needs a matching step here.
    void writeAliases(const std::vector<const BaseNode*>& nodes)
    {
        std::set<quint32> dataTypes;
        std::set<quint32> referenceTypes;
        for (const BaseNode* node : nodes) {
            if (const auto* variable = dynamic_cast<const VariableNode*>(node)) {
                if (aliasName(variable->dataTypeId()))
                    dataTypes.insert(variable->dataTypeId().identifierNumeric());
            }
            for (const Reference& ref : node->allReferences()) {
                if (aliasName(ref.referenceTypeId()))
                    referenceTypes.insert(ref.referenceTypeId().identifierNumeric());
            }
        }
        if (dataTypes.empty() && referenceTypes.empty())
            return;
        m_xml.writeStartElement(QStringLiteral("Aliases"));
        // Data types come first, then reference types, each in ascending numeric order, so the
        // output does not depend on the order in which the nodes use them.
        for (const std::set<quint32>* ids : {&dataTypes, &referenceTypes}) {
            for (quint32 id : *ids) {
                // Just the number was stored. Index 0 can be put back because aliasName() accepts
                // no other namespace, and since the id passed that lookup before, it cannot give
                // nullptr now.
                const UaNodeId nodeId(id, 0);
                m_xml.writeStartElement(QStringLiteral("Alias"));
                m_xml.writeAttribute(QStringLiteral("Alias"), QString::fromLatin1(aliasName(nodeId)));
                m_xml.writeCharacters(nodeId.toXmlString());
                m_xml.writeEndElement();
            }
        }
        m_xml.writeEndElement();
    }

    // The alias where there is one, else the node id.
    static QString typeText(const UaNodeId& id)
    {
        const char* alias = aliasName(id);
        return alias ? QString::fromLatin1(alias) : id.toXmlString();
    }

    // An empty locale leaves the attribute out, while empty text still gives an element.
    void writeLocalizedText(const QString& element, const UaLocalizedText& text)
    {
        m_xml.writeStartElement(element);
        if (!text.locale.isEmpty())
            m_xml.writeAttribute(QStringLiteral("Locale"), xmlSafe(text.locale));
        m_xml.writeCharacters(xmlSafe(text.text));
        m_xml.writeEndElement();
    }

    // A VariableNode becomes UAVariable and anything else UAObject, so a further node class would
    // need its own branch. Order matters twice: attributes precede child elements because the
    // stream writer cannot return to a start tag, and the children follow the sequence laid down
    // by the UANodeSet schema.
    void writeNode(const BaseNode& node)
    {
        const auto* variable = dynamic_cast<const VariableNode*>(&node);
        m_xml.writeStartElement(variable ? QStringLiteral("UAVariable") : QStringLiteral("UAObject"));
        m_xml.writeAttribute(QStringLiteral("NodeId"), node.nodeId().toXmlString());
        m_xml.writeAttribute(QStringLiteral("BrowseName"), xmlSafe(node.browseName().toXmlString()));
        if (variable) {
            m_xml.writeAttribute(QStringLiteral("DataType"), typeText(variable->dataTypeId()));
            m_xml.writeAttribute(QStringLiteral("ValueRank"), QString::number(variable->valueRank()));
            m_xml.writeAttribute(QStringLiteral("AccessLevel"), QString::number(variable->accessLevel()));
            m_xml.writeAttribute(QStringLiteral("UserAccessLevel"), QString::number(variable->userAccessLevel()));
        }
        writeLocalizedText(QStringLiteral("DisplayName"), node.displayName());
        // A description with a locale but no text is still written, so the locale is not lost; one
        // with neither counts as absent.
        if (!node.description().text.isEmpty() || !node.description().locale.isEmpty())
            writeLocalizedText(QStringLiteral("Description"), node.description());

        const std::vector<Reference> refs = node.allReferences();
        if (!refs.empty()) {
            m_xml.writeStartElement(QStringLiteral("References"));
            for (const Reference& ref : refs) {
                m_xml.writeStartElement(QStringLiteral("Reference"));
                m_xml.writeAttribute(QStringLiteral("ReferenceType"), typeText(ref.referenceTypeId()));
                // Forward is the schema's default, so just inverse references carry the attribute.
                if (!ref.isForward())
                    m_xml.writeAttribute(QStringLiteral("IsForward"), QStringLiteral("false"));
                m_xml.writeCharacters(ref.targetNodeId().toXmlString());
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
        }
        // A null variant is left out entirely instead of giving an empty Value element.
        if (variable && !variable->value().isNull()) {
            m_xml.writeStartElement(QStringLiteral("Value"));
            writeValue(variable->value());
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    // Applies xmlSafe() itself, so callers pass raw text.
    void writeTypesElement(const QString& name, const QString& text)
    {
        m_xml.writeTextElement(QString::fromLatin1(kTypesNamespace), name, xmlSafe(text));
    }

    // Structured types are spelled out field by field; other types become one element holding
    // toXmlText(). The pointer from get() is used without a null test, which relies on the case
    // label naming the same type as the template argument.
    void writeValue(const UaVariant& value)
    {
        const QString ns = QString::fromLatin1(kTypesNamespace);
        switch (value.type()) {
        case UaBuiltInType::Null:
            return;
        case UaBuiltInType::NodeId:
            m_xml.writeStartElement(ns, QStringLiteral("NodeId"));
            writeTypesElement(QStringLiteral("Identifier"), value.get<UaNodeId>()->toXmlString());
            m_xml.writeEndElement();
            return;
        case UaBuiltInType::QualifiedName:
            m_xml.writeStartElement(ns, QStringLiteral("QualifiedName"));
            writeTypesElement(QStringLiteral("NamespaceIndex"),
                              QString::number(value.get<UaQualifiedName>()->namespaceIndex()));
            writeTypesElement(QStringLiteral("Name"), value.get<UaQualifiedName>()->name());
            m_xml.writeEndElement();
            return;
        case UaBuiltInType::LocalizedText:
            m_xml.writeStartElement(ns, QStringLiteral("LocalizedText"));
            writeTypesElement(QStringLiteral("Locale"), value.get<UaLocalizedText>()->locale);
            writeTypesElement(QStringLiteral("Text"), value.get<UaLocalizedText>()->text);
            m_xml.writeEndElement();
            return;
        default:
            // Scalars: the element is named after the built-in type, whose number is its data type id.
            writeTypesElement(QString::fromLatin1(aliasName(UaNodeId(static_cast<quint32>(value.type()), 0))),
                              value.toXmlText());
            return;
        }
    }

    const Nodeset& m_nodeset;
    QXmlStreamWriter m_xml;
    quint16 m_namespaceIndex;
};

// The index must name an entry of the table: with two namespaces 0 and 1 pass while -1 and 2 do
// not, and an empty table admits nothing. The 0xFFFF limit makes the later cast to quint16
// lossless; 65536 would otherwise turn into 0 and select the wrong namespace.
bool validNamespaceIndex(const Nodeset& nodeset, int namespaceIndex)
{
    return namespaceIndex >= 0 && namespaceIndex < nodeset.namespaces().size() && namespaceIndex <= 0xFFFF;
}

} // namespace

// The device must already be open for writing and is not closed here. After BadEncodingError it
// may hold part of a document, which the caller has to discard.
UaStatus NodesetXmlExport::exportNs(const Nodeset& nodeset, QIODevice& device, int namespaceIndex)
{
    if (!validNamespaceIndex(nodeset, namespaceIndex))
        return UaStatusCode::BadInvalidArgument;
    Writer writer(nodeset, device, static_cast<quint16>(namespaceIndex));
    return writer.write() ? UaStatusCode::Good : UaStatusCode::BadEncodingError;
}

UaStatus NodesetXmlExport::exportNs(const Nodeset& nodeset, const QString& path, int namespaceIndex)
{
    // Checked before the file is opened, so a bad argument leaves the disk alone and is not
    // reported as a file error.
    if (path.isEmpty() || !validNamespaceIndex(nodeset, namespaceIndex))
        return UaStatusCode::BadInvalidArgument;
    // QSaveFile writes to a temporary file and moves it over the target on commit(), so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return UaStatusCode::BadResourceUnavailable;
    const UaStatus status = exportNs(nodeset, file, namespaceIndex);
    if (status.isNotGood()) {
        file.cancelWriting();
        return status;
    }
    // Errors that appear when buffered data is flushed or the file is renamed surface here, after
    // the XML itself was written without error.
    return file.commit() ? UaStatusCode::Good : UaStatusCode::BadResourceUnavailable;
}

} // namespace UaBase

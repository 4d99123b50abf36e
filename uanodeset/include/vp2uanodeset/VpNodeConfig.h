#pragma once

#include <cstdint>
#include <string>

class VpNodeConfigureManager;

// A group or variable as the generator keeps it until the node set is written.
class VpNodeConfig
{
public:
    VpNodeConfig(unsigned id, const std::string& name, unsigned parentId);
    VpNodeConfig(const VpNodeConfig&) = default;
    VpNodeConfig& operator=(const VpNodeConfig&) = default;
    virtual ~VpNodeConfig();

    // Neither 0 nor 0xFFFFFFFF as id, and a name.
    virtual bool isValid() const;
    virtual bool isVariable() const = 0;

    std::uint32_t id() const { return m_id; }
    const std::string& name() const { return m_name; }
    // 0xFFFFFFFF: the root object.
    std::uint32_t parentId() const { return m_parentId; }

protected:
    std::uint32_t m_id;
    std::string m_name;        // local 8-bit (GBK)
    std::uint32_t m_parentId;

private:
    friend class VpNodeConfigureManager;
    // Creates the record's node in the UaBase::Nodeset behind `nodeset`.
    virtual bool generateUaNode(void* nodeset) = 0;
};

class VpDataGroupConfig : public VpNodeConfig
{
public:
    // Parent 0 means the root object.
    VpDataGroupConfig(unsigned id, const std::string& name, unsigned parentId);

    bool isVariable() const override { return false; }

private:
    bool generateUaNode(void* nodeset) override;
};

class VpVariableConfig : public VpNodeConfig
{
public:
    // Memory area code of the controller; only its low 8 bits reach the node.
    enum PlcArea : std::uint32_t {};

    enum PlcDataType : std::uint32_t {
        SByte = 0,
        Int16 = 1,
        Int32 = 2,
        Byte = 3,
        UInt16 = 4,
        UInt32 = 5,
        Boolean = 6,
        MarkedBoolean = 7,     // Boolean whose description carries "type": 7
        Float = 8,
        Double = 9,
        Int64 = 10,
        UInt64 = 11,
    };

    // Parent 0 means the root object, where no variable may hang.
    VpVariableConfig(unsigned id, const std::string& name, unsigned parentId, bool writable, PlcArea area,
                     PlcDataType type, unsigned addr);

    bool isVariable() const override { return true; }

    bool writable() const { return m_writable; }
    PlcArea area() const { return m_area; }
    PlcDataType type() const { return m_type; }
    std::uint32_t addr() const { return m_addr; }

private:
    bool generateUaNode(void* nodeset) override;

    bool m_writable;
    PlcArea m_area;
    PlcDataType m_type;
    std::uint32_t m_addr;
};

// The group record of the node-set generator: defaults, the variable look-up, the
// ownership of its variable records and the bounded copy of names.
#include <vp2uanodeset/Vp2UaNodeSet.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

static_assert(!std::is_copy_constructible_v<VpGroupConfig>, "a group owns its variables");
static_assert(!std::is_copy_assignable_v<VpGroupConfig>, "a group owns its variables");

namespace {

VpVarConfig* addVar(VpGroupConfig& group, std::uint32_t id, const char* name)
{
    auto* v = new VpVarConfig;
    v->id = id;
    vp::uanodeset::copyName(v->name, name);
    group.variables.push_back(v);
    return v;
}

} // namespace

TEST(GroupConfig, StartsEmpty)
{
    const VpGroupConfig g;
    EXPECT_EQ(g.id, 0u);
    EXPECT_EQ(g.parentId, 0u);
    EXPECT_TRUE(g.variables.empty());
    for (char c : g.name)
        ASSERT_EQ(c, '\0');
}

TEST(GroupConfig, FindVarIsTheFirstExactMatch)
{
    VpGroupConfig g;
    VpVarConfig* a = addVar(g, 1, "Motor1");
    addVar(g, 2, "motor1");
    addVar(g, 3, "Motor1");  // a second of that name: the first is found
    g.variables.push_back(nullptr);
    VpVarConfig* gbk = addVar(g, 4, "\xb5\xe7\xbb\xfa");  // "电机" in GBK
    struct Row {
        const char* name;
        VpVarConfig* found;
    } rows[] = {
        {"Motor1", a}, {"Motor", nullptr}, {"Motor10", nullptr}, {"MOTOR1", nullptr},
        {"", nullptr}, {nullptr, nullptr}, {"\xb5\xe7\xbb\xfa", gbk},
    };
    for (const Row& r : rows)
        EXPECT_EQ(g.findVar(r.name), r.found) << (r.name ? r.name : "(null)");
    EXPECT_EQ(g.findVar("motor1")->id, 2u);
}

TEST(GroupConfig, DeletesItsVariables)
{
    // Under AddressSanitizer a variable the group did not free is reported as a leak.
    auto g = std::make_unique<VpGroupConfig>();
    for (std::uint32_t i = 1; i <= 50; ++i)
        addVar(*g, i, ("v" + std::to_string(i)).c_str());
    g.reset();
    VpGroupConfig empty;  // and an empty one destroys cleanly
}

TEST(GroupConfig, NamesAreCopiedBounded)
{
    char field[vp::uanodeset::kNameSize];
    const std::string longName(2000, 'a');
    vp::uanodeset::copyName(field, longName.c_str());
    EXPECT_EQ(std::strlen(field), vp::uanodeset::kNameSize - 1);  // 1,023 bytes and the NUL

    // A double-byte character that would end past byte 1,023 is left out whole.
    std::string gbk(1022, 'a');
    gbk += "\xb5\xe7";
    vp::uanodeset::copyName(field, gbk.c_str());
    EXPECT_EQ(std::strlen(field), 1022u);
    gbk = std::string(1021, 'a') + "\xb5\xe7";
    vp::uanodeset::copyName(field, gbk.c_str());
    EXPECT_EQ(std::strlen(field), 1023u);
    EXPECT_EQ(static_cast<unsigned char>(field[1022]), 0xe7);

    // A shorter name zeroes the rest of the field; a null name empties it.
    vp::uanodeset::copyName(field, "ab");
    EXPECT_STREQ(field, "ab");
    for (std::size_t i = 2; i < sizeof field; ++i)
        ASSERT_EQ(field[i], '\0') << i;
    vp::uanodeset::copyName(field, nullptr);
    EXPECT_EQ(field[0], '\0');
}

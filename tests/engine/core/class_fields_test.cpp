// Settings records flattened into a component's fields, and the missing-reference line that names a field
// from the class description.
#include "engine/core/class_desc.h"
#include "engine/core/log.h"
#include "engine/core/missing_refs.h"
#include "engine/core/runtime.h"

#include <gtest/gtest.h>

using namespace tg;

namespace {

// The reference comes first on purpose for the tests below: settings, settings.inner and
// settings.inner.target all begin at the same address, so an address alone does not say which of
// them is meant.
struct Inner {
    ObjectRef target;
    float reach = 1;
    static void describe(RecordBuilder<Inner>& b) {
        b.field("target", &Inner::target).field("reach", &Inner::reach);
    }
};

struct Settings {
    Inner inner;
    int count = 3;
    static void describe(RecordBuilder<Settings>& b) {
        b.field("inner", &Settings::inner).field("count", &Settings::count);
    }
};

struct Look {
    float width = 8;
    ObjectRef anchor;
    static void describe(RecordBuilder<Look>& b) {
        b.field("width", &Look::width).field("anchor", &Look::anchor);
    }
};

class Rig : public Component {
public:
    ObjectRef first;
    Settings settings;
    std::vector<ObjectRef> targets{ObjectRef(), ObjectRef(), ObjectRef()};
    Look look{12, {}}; // the component's own default differs from the record's
    static const ClassDesc& describe() {
        // field() keeps a record under its own name, while fields() lifts the members of look to
        // the top level: the class gets width and anchor but no look.
        static const ClassDesc d = ClassBuilder<Rig>("Rig")
                                       .field("first", &Rig::first)
                                       .field("settings", &Rig::settings)
                                       .field("targets", &Rig::targets)
                                       .fields(&Rig::look)
                                       .build();
        return d;
    }
};

TEST(FlattenedRecord, ItsFieldsReadAndWriteAtTheComponentsTopLevel) {
    const ClassDesc& d = Rig::describe();
    ASSERT_NE(d.field("width"), nullptr);
    EXPECT_EQ(d.field("look"), nullptr);
    EXPECT_EQ(d.field("width")->defaultValue, Json(12.0f)); // the component's default, not the record's

    Rig rig;
    // A lookup that answers null for every name is enough, since the only reference in the JSON is
    // null itself.
    LoadContext ctx{[](std::string_view) { return nullptr; }};
    std::string error, field;
    // Keys left out are no error: first, settings and targets are missing here and the read still
    // succeeds.
    ASSERT_TRUE(readFields(d.fields, static_cast<Component*>(&rig), Json{{"width", 5.5}, {"anchor", nullptr}},
                           ctx, error, field))
        << field << ": " << error;
    EXPECT_FLOAT_EQ(rig.look.width, 5.5f);
    EXPECT_EQ(writeFields(d.fields, static_cast<Component*>(&rig))["width"], Json(5.5f));

    // A failed read hands back the name of the offending key in field.
    EXPECT_FALSE(
        readFields(d.fields, static_cast<Component*>(&rig), Json{{"width", "wide"}}, ctx, error, field));
    EXPECT_EQ(field, "width");
    // Flattening takes away the record's own name, so look is refused as a key even with an empty
    // object as its value.
    EXPECT_FALSE(readFields(d.fields, static_cast<Component*>(&rig), Json{{"look", Json::object()}}, ctx,
                            error, field));
    EXPECT_EQ(error, "unknown field");
}

struct MissingLine : ::testing::Test {
    Runtime rt;
    Rig* rig = nullptr;
    void SetUp() override {
        // Runs before each test of the fixture, so the global registry is given the same
        // description more than once.
        ClassRegistry::global().add(Rig::describe());
        // The setting is global and outlives the fixture, so TearDown has to switch it back on for
        // the tests that follow.
        log::setStderr(false);
        rig = &rt.createObject("Stand").addComponent<Rig>();
    }
    void TearDown() override { log::setStderr(true); }
};

TEST_F(MissingLine, NamesTheFieldFromTheClassDescription) {
    MissingRefs refs;
    log::Capture cap;
    refs.report(*rig, rig->first);
    refs.report(*rig, rig->settings.inner.target); // deepest: the record starts where its first field does
    refs.report(*rig, rig->settings.count);
    // The element lies in the vector's own storage, outside the Rig object, and must still be
    // named with its index.
    refs.report(*rig, rig->targets[1]);
    refs.report(*rig, rig->look.anchor);
    // The same field with a detail counts as a separate message: both the bare line and the one
    // with "its Text" are expected once.
    refs.report(*rig, rig->first, "its Text");
    for (const char* line :
         {"error: Stand: Rig.first is not set", "error: Stand: Rig.settings.inner.target is not set",
          "error: Stand: Rig.settings.count is not set", "error: Stand: Rig.targets[1] is not set",
          "error: Stand: Rig.anchor is not set", "error: Stand: Rig.first (its Text) is not set"})
        EXPECT_EQ(cap.count(line), 1) << line;
}

TEST_F(MissingLine, IsSaidOncePerFieldAndComponent) {
    // Each MissingRefs keeps its own memory of what was said. Three reports through refs give one
    // line and the report through other gives a second, hence the count of 2 below.
    MissingRefs refs, other;
    log::Capture cap;
    for (int i = 0; i < 3; ++i)
        refs.report(*rig, rig->first);
    other.report(*rig, rig->first);
    refs.reportNone(*rig, "Leader.instance");
    refs.reportNone(*rig, "Leader.instance");
    EXPECT_EQ(cap.count("error: Stand: Rig.first is not set"), 2);
    EXPECT_EQ(cap.count("error: Stand: Rig finds no Leader.instance"), 1);
    // once() answers true the first time it sees a key and false from then on.
    EXPECT_TRUE(refs.once("(store)"));
    EXPECT_FALSE(refs.once("(store)"));
}

} // namespace

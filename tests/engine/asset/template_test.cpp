/*
 * Loads object templates from JSON text, a file and the assets README, then checks the instances
 * made from them and the messages for bad input. The fixture registers the built-in components and
 * a test component, Mover, in the registry that the loader reads. Parsing yields a result that is
 * true on success and otherwise carries an error; a good one holds a template whose Instantiate
 * clones the parsed prototypes into the scene. A last test covers the registry alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/asset/builtin_components.h"
#include "engine/asset/component_registry.h"
#include "engine/asset/component_type_builder.h"
#include "engine/asset/template_loader.h"
#include "engine/core/application.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"

namespace {

using namespace engine;

// Has members for several kinds of field the builder can bind: numbers, text, a vector, a list, an
// enum and two references. The defaults differ from the values in kPawn, so a field that was not
// read shows up.
struct Mover : Cloneable<Mover> {
    enum class Mode { Walk, Fly };
    float speed = 1.0f;
    int lives = 3;
    std::string label;
    Vector3 offset{0.0f};
    std::vector<int> steps;
    Mode mode = Mode::Walk;
    Ref<Transform> shield;
    Ref<MeshRenderer> body;
    // Not registered as a field, so templates cannot set it; null keeps Awake silent for tests
    // that do not ask for the log.
    std::vector<std::string>* log = nullptr;
    // Records whether the reference was already resolved at this moment, which a check after
    // loading could not tell.
    void Awake() override {
        if (log)
            log->push_back(shield ? "awake sees shield" : "awake without shield");
    }
};

class Templates : public ::testing::Test {
protected:
    // The loader member is constructed before this body runs, so it has to look types and layers
    // up when it parses, not when it is built.
    Templates() {
        RegisterBuiltinComponents(registry);
        registry.Register<Mover>("Mover")
            .Field("speed", &Mover::speed)
            .Field("lives", &Mover::lives)
            .Field("label", &Mover::label)
            .Field("offset", &Mover::offset)
            .Field("steps", &Mover::steps)
            .EnumField("mode", &Mover::mode,
                       {{"Walk", Mover::Mode::Walk}, {"Fly", Mover::Mode::Fly}})
            .Reference("shield", &Mover::shield)
            .Reference("body", &Mover::body);
        scene.Layers().Define(8, "RoleLayer");
    }
    TemplateLoadResult Parse(const std::string& text) {
        return loader.Parse(text, "Assets/Entity/Pawn.morv");
    }

    ComponentRegistry registry;
    Application app;
    Scene scene{app};
    TemplateLoader loader{registry, scene.Layers()};
};

// shield and body are paths from the object that holds the Mover down to a descendant, so
// Model/Shield is the grandchild.
const char* kPawn = R"({
  "name": "Pawn",
  "tag": "Role",
  "layer": "RoleLayer",
  "transform": {"position": [1, 0, 2], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
  "components": [
    {"type": "Mover", "fields": {"speed": 4.5, "lives": 2, "label": "hero", "offset": [0, 1, 0],
                                 "steps": [1, 2, 3], "mode": "Fly", "shield": "Model/Shield",
                                 "body": "Model"}}
  ],
  "children": [
    {"name": "Model",
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "Capsule", "color": [1, 0, 0]}}],
     "children": [
       {"name": "Shield", "active": false,
        "components": [{"type": "MeshRenderer", "enabled": false,
                        "fields": {"mesh": "Sphere", "color": [0, 0.5, 1, 0.4]}}]}
     ]}
  ]
})";

TEST_F(Templates, LoadsATreeAndInstantiatesItWithFieldsAndReferences) {
    auto result = Parse(kPawn);
    ASSERT_TRUE(result) << result.error;
    // The log is hooked up before Instantiate because Awake runs inside that call; this test runs
    // no frames.
    std::vector<std::string> log;
    // Instances are clones of the prototypes; set a field the file does not have by hand.
    const_cast<Mover&>(static_cast<const Mover&>(*result.value->Root().components[0].prototype))
        .log = &log;

    GameObject& pawn = result.value->Instantiate(scene);
    EXPECT_EQ(log, (std::vector<std::string>{"awake sees shield"}));
    EXPECT_EQ(pawn.Name(), "Pawn");
    EXPECT_EQ(pawn.Tag(), "Role");
    EXPECT_EQ(pawn.Layer(), 8);
    EXPECT_EQ(pawn.GetTransform().Position(), Vector3(1, 0, 2));
    EXPECT_NEAR(pawn.GetTransform().EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(pawn.GetTransform().LocalScale(), Vector3(2, 2, 2));

    Mover* mover = pawn.GetComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_FLOAT_EQ(mover->speed, 4.5f);
    EXPECT_EQ(mover->lives, 2);
    EXPECT_EQ(mover->label, "hero");
    EXPECT_EQ(mover->offset, Vector3(0, 1, 0));
    EXPECT_EQ(mover->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(mover->mode, Mover::Mode::Fly);
    Transform* shield = pawn.GetTransform().Find("Model/Shield");
    ASSERT_NE(shield, nullptr);
    // The reference points into this instance, not at a prototype.
    EXPECT_EQ(mover->shield.Get(), shield);
    // The same kind of path gives a component here, since body is declared as a reference to a
    // MeshRenderer.
    EXPECT_EQ(mover->body.Get(),
              pawn.GetTransform().Find("Model")->GetGameObject().GetComponent<MeshRenderer>());

    // The object is inactive and its renderer disabled, two separate flags, yet Find and
    // GetComponent still reach them.
    EXPECT_FALSE(shield->GetGameObject().ActiveSelf());
    auto* shieldRenderer = shield->GetGameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(shieldRenderer, nullptr);
    EXPECT_FALSE(shieldRenderer->Enabled());
    EXPECT_EQ(shieldRenderer->mesh, PrimitiveMesh::Sphere);
    EXPECT_EQ(shieldRenderer->color, Color(0, 0.5f, 1, 0.4f));
    // A missing alpha reads as 1.
    EXPECT_EQ(mover->body->color, Color(1, 0, 0, 1));

    // Each instance is a tree of its own.
    GameObject& second = result.value->Instantiate(scene, &pawn.GetTransform());
    // Had the clone kept its source's pointers, both movers would hold the same shield.
    EXPECT_NE(second.GetComponent<Mover>()->shield.Get(), shield);
    EXPECT_EQ(second.GetTransform().Parent(), &pawn.GetTransform());
}

// An error within a node reads source: node path: problem, and the rows check a piece of it, so
// some leave out the source. Node names are joined with '/', as in A/B, so a slash inside a name
// would make the path ambiguous.
TEST_F(Templates, ErrorsNameTheFileTheNodePathAndWhatIsWrong) {
    struct Case {
        const char* name;
        std::string json;
        std::string expected;
    };
    // Positions count from zero: item 1 is the second in the list, "x". A reference target is
    // checked while parsing, before anything is instantiated.
    const Case cases[] = {
        {"not JSON", "{\"name\": ", "Assets/Entity/Pawn.morv: not valid JSON"},
        {"root not an object", "[1]", "Assets/Entity/Pawn.morv: a node must be a JSON object"},
        {"no name", R"({"children": []})", "Pawn.morv: a node needs a non-empty string \"name\""},
        {"unknown node key", R"({"name": "A", "colour": 1})",
         "Pawn.morv: A: unknown key \"colour\""},
        {"unknown component type",
         R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Jetpack"}]}]})",
         "Pawn.morv: A/B: unknown component type 'Jetpack'"},
        {"component without type", R"({"name": "A", "components": [{"fields": {}}]})",
         "A: component 0 needs a string \"type\""},
        {"unknown field",
         R"({"name": "A", "components": [{"type": "Mover", "fields": {"sped": 1}}]})",
         "Pawn.morv: A: Mover.sped: unknown field"},
        {"wrong field type",
         R"({"name": "A", "children": [{"name": "Body", "components": [
             {"type": "MeshRenderer", "fields": {"color": "red"}}]}]})",
         "Pawn.morv: A/Body: MeshRenderer.color: expected an array of 3 or 4 numbers"},
        {"integer field given a fraction",
         R"({"name": "A", "components": [{"type": "Mover", "fields": {"lives": 1.5}}]})",
         "A: Mover.lives: expected an integer"},
        {"bad enum name",
         R"({"name": "A", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Teapot"}}]})",
         "A: MeshRenderer.mesh: expected one of Cube, Sphere, Cylinder, Capsule, Plane, Quad"},
        {"bad list item",
         R"({"name": "A", "components": [{"type": "Mover", "fields": {"steps": [1, "x"]}}]})",
         "A: Mover.steps: item 1: expected an integer"},
        {"reference to a missing object",
         R"({"name": "A", "components": [{"type": "Mover", "fields": {"shield": "Nope"}}]})",
         "A: Mover.shield: reference target 'Nope' is not in the template"},
        {"unknown layer", R"({"name": "A", "layer": "Lava"})", "A: unknown layer 'Lava'"},
        {"layer out of range", R"({"name": "A", "layer": 40})", "A: layer 40 is out of range"},
        {"bad transform", R"({"name": "A", "transform": {"position": [1, 2]}})",
         "A: transform.position: expected an array of 3 numbers"},
        {"unknown transform key", R"({"name": "A", "transform": {"pos": [1, 2, 3]}})",
         "A: unknown transform key \"pos\""},
        {"active not a bool", R"({"name": "A", "active": 1})",
         "A: \"active\" must be true or false"},
        {"slash in a name", R"({"name": "A/B"})", "node name 'A/B' contains '/'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = Parse(c.json);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    }
}

TEST_F(Templates, DeepNestingAndMissingFilesAreRefused) {
    std::string deep;
    // The bound is inclusive, so kMaxDepth + 2 nodes are opened around the leaf; a limit of 10
    // would give 12. The closing loop runs as often, which keeps the JSON well formed and leaves
    // depth as the reason for the refusal.
    for (int i = 0; i <= TemplateLoader::kMaxDepth + 1; ++i)
        deep += R"({"name": "n", "children": [)";
    deep += R"({"name": "leaf"})";
    for (int i = 0; i <= TemplateLoader::kMaxDepth + 1; ++i)
        deep += "]}";
    auto result = Parse(deep);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("nodes nest too deep"), std::string::npos) << result.error;

    auto missing = loader.LoadFile("/nonexistent/Thing.vexal");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("/nonexistent/Thing.vexal: cannot read"), std::string::npos);
}

TEST_F(Templates, LoadsFromAFile) {
    auto path = std::filesystem::temp_directory_path() /
                ("blastgrid_template_" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".morv");
    {
        // The block closes the stream, so the text is flushed to the file before it is read back.
        std::ofstream out(path);
        out << kPawn;
    }
    auto result = loader.LoadFile(path);
    // Removed before the checks, so a failed one leaves no file behind; the loaded template does
    // not need it any more.
    std::filesystem::remove(path);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.value->Source(), path.string());
    EXPECT_EQ(result.value->Root().children.size(), 1u);
}

TEST_F(Templates, ShippedReadmeExampleLoads) {
    // The example of assets/README.md, kept in step with it.
    std::ifstream in(std::string(BLASTGRID_SOURCE_DIR) + "/assets/README.md");
    ASSERT_TRUE(in);
    // The extra parentheses keep this from being read as a function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto start = text.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    // Skips the fence itself: three backticks, json and the newline are 8 characters.
    start += 8;
    auto end = text.find("```", start);
    ASSERT_NE(end, std::string::npos);
    // Registers Mover under a second name for this test, with speed as its one field; any other
    // field under that name would be refused as unknown.
    registry.Register<Mover>("MoveComponent").Field("speed", &Mover::speed);
    auto result = loader.Parse(text.substr(start, end - start), "README example");
    ASSERT_TRUE(result) << result.error;
    GameObject& obj = result.value->Instantiate(scene);
    EXPECT_NE(obj.GetComponentInChildren<MeshRenderer>(true), nullptr);
}

TEST(ComponentRegistryTest, RegisteringANameAgainReplacesIt) {
    ComponentRegistry registry;
    registry.Register<Mover>("Thing").Field("speed", &Mover::speed);
    ASSERT_NE(registry.Find("Thing"), nullptr);
    EXPECT_NE(registry.Find("Thing")->FindField("speed"), nullptr);
    // Registered again without fields: the old entry is dropped, not merged, so speed is gone and
    // the name is listed once.
    registry.Register<Mover>("Thing");
    EXPECT_EQ(registry.Find("Thing")->FindField("speed"), nullptr);
    EXPECT_EQ(registry.Find("Other"), nullptr);
    EXPECT_EQ(registry.Names(), (std::vector<std::string>{"Thing"}));
}

}  // namespace

/*
 * Writes small asset files through a temporary asset folder and loads them back by name, as
 * materials, textures and a whole scene. The type decides where a name leads: the material sign to
 * materials/sign.json, its texture tiny to textures/tiny.png. A failed load gives an empty result
 * and puts the reason in the caller's error string, which the tests compare as text. Fog settings
 * from a scene are also checked against different draw distances.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_settings.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul {
namespace {

// A 2x1 PNG: one red and one half-transparent blue pixel.
const unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4,
    0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0x00, 0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03, 0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class RenderMaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // The length is passed because the image holds zero bytes, at which a string built from
        // the pointer alone would end.
        assets.Write("textures/tiny.png",
                     std::string(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng));
    }
    void TearDown() override { Log::SetEcho(true); }
    testing::TempAssets assets;
};

TEST_F(RenderMaterialTest, MaterialFilesGiveColourTextureAndLighting) {
    assets.Write(
        "materials/sign.json",
        R"({"color": "#ff800080", "texture": "tiny", "textureScale": [4, 2], "lit": false})");
    std::string error;
    const auto material = Assets::Load<Material>("sign", error);
    ASSERT_TRUE(material) << error;
    // The eight hex digits are red, green, blue and alpha. 80 in hex is 128, so green is 128 /
    // 255, and the same alpha, being below 1, makes the material transparent.
    EXPECT_NEAR(material->color.g, 128 / 255.0f, 1e-5f);
    EXPECT_TRUE(material->transparent());
    EXPECT_FALSE(material->lit);
    EXPECT_EQ(material->textureScale, Vec2(4, 2));
    ASSERT_TRUE(material->texture);
    EXPECT_EQ(material->texture->width(), 2);
    EXPECT_EQ(material->texture->height(), 1);
    // 2 * 1 pixels at four bytes each.
    ASSERT_EQ(material->texture->pixels().size(), 8u);
    EXPECT_EQ(material->texture->pixels()[0], 255);  // red first: rows keep the file's order
}

TEST_F(RenderMaterialTest, BadMaterialFilesNameTheProblem) {
    struct Case {
        const char* file;
        const char* error;
    };
    // Each message starts with the file's name and, where one key is at fault, that key. A key the
    // loader does not know is an error too and is not passed over.
    const Case cases[] = {
        {R"({"colour": [1, 0, 0]})", "bad.json: \"colour\": unknown key"},
        {R"({"color": "red"})", "bad.json: \"color\": expected a colour"},
        {R"({"lit": 1})", "bad.json: \"lit\": "},
        {R"({"texture": "missing"})", "bad.json: \"texture\": "},
        {R"({"textureScale": [1]})", "bad.json: \"textureScale\": "},
        {R"([1, 2])", "bad.json: expected a material object"},
        {R"({"color": )", "bad.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        assets.Write("materials/bad.json", c.file);
        // The same name is loaded again with new contents; without this the cache could answer
        // with an earlier result.
        Assets::ClearCache();
        std::string error;
        EXPECT_FALSE(Assets::Load<Material>("bad", error)) << c.file;
        // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
        // rest of the message free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.file << " -> " << error;
    }
}

TEST_F(RenderMaterialTest, SceneFieldsTakeANameOrAnInlineMaterial) {
    assets.Write("materials/paint.json", R"({"color": [0, 0, 1]})");
    assets.Write("scenes/Garage.json", R"({"objects": [
        {"name": "Truck", "components": [{"type": "MeshRenderer", "primitive": "box",
                                          "size": [2, 3, 9], "material": "paint"}]},
        {"name": "Zone", "components": [{"type": "MeshRenderer", "primitive": "plane",
                                         "material": {"color": "#00ff0080", "lit": false}}]},
        {"name": "Fog", "components": [{"type": "RenderSettings", "fogStart": 50, "fogEnd": 900}]}
    ]})");
    Engine engine;
    ASSERT_TRUE(engine.LoadScene("Garage"));
    auto* truck = engine.FindObject("Truck")->GetComponent<MeshRenderer>();
    auto* zone = engine.FindObject("Zone")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(truck->material && zone->material);
    EXPECT_EQ(truck->material->color.b, 1.0f);
    EXPECT_FALSE(zone->material->lit);
    EXPECT_EQ(truck->ResolveMesh()->triangleCount(), 12u);
    const auto& info = *Registry::Find("MeshRenderer");
    // Reading the field back keeps the form it was given in: a name for truck, an object for zone.
    EXPECT_EQ(info.FindField("material")->get(truck), "paint");
    EXPECT_FALSE(info.FindField("material")->get(zone)["lit"].get<bool>());
    // Fog ends by the draw distance.
    const RenderSettings::Values fog = RenderSettings::Current(400);
    EXPECT_FLOAT_EQ(fog.fogStart, 50);
    EXPECT_FLOAT_EQ(fog.fogEnd, 400);
    // A draw distance of 0 sets no limit. With 30, the scene's start of 50 would lie beyond the
    // end, so the start becomes 18, which is 0.6 of 30.
    EXPECT_FLOAT_EQ(RenderSettings::Current(0).fogEnd, 900);
    EXPECT_FLOAT_EQ(RenderSettings::Current(30).fogStart, 18);
}

TEST_F(RenderMaterialTest, TexturesComeFromTexturesThenSprites) {
    assets.Write("sprites/icon.png",
                 std::string(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng));
    assets.Write("textures/broken.png", "not a png");
    std::string error;
    // icon exists only under sprites, so loading it shows that the second folder is searched.
    EXPECT_TRUE(Assets::Load<Texture>("icon", error)) << error;
    EXPECT_FALSE(Assets::Load<Texture>("broken", error));
    EXPECT_NE(error.find("broken.png is not a readable image"), std::string::npos) << error;
    // 2 * 2 pixels need 16 bytes, so 3 are refused.
    EXPECT_FALSE(Texture::FromPixels(2, 2, std::vector<unsigned char>(3), error));
}

}  // namespace
}  // namespace lockhaul

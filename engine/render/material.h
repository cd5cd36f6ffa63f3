#pragma once
// Textures, sprites and materials as named, data-only assets.
//
// A material holds named properties (colours, floats, ints, vectors, textures with their
// offset and scale) and shader keywords. Nothing is drawn, so no shader declares properties:
// a property exists once something has set it. Reading a property that was never set
// answers zero (transparent black, 0, the zero vector, no texture, offset 0 and scale 1).
// Colours and vectors read each other, as do floats and ints.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace eng {

class Texture : public Asset {
  ENG_ASSET(Texture)
  Texture() = default;
  Texture(std::string name, int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

 protected:
  int width_ = 0;
  int height_ = 0;
};

class Texture2D final : public Texture {
  ENG_ASSET(Texture2D)
  Texture2D() = default;
  Texture2D(std::string name, int width, int height) : Texture(std::move(name), width, height) {}
  // An engine-owned texture.
  static Texture2D& Create(std::string name, int width, int height);
};

class Sprite final : public Asset {
  ENG_ASSET(Sprite)
  Sprite() = default;
  // An empty rect takes the whole texture.
  Sprite(std::string name, Texture2D* texture, Rect rect = {});
  static Sprite& Create(std::string name, Texture2D* texture, Rect rect = {});
  Texture2D* texture() const { return texture_.get(); }
  Rect rect() const { return rect_; }
  float width() const { return rect_.width; }
  float height() const { return rect_.height; }

 private:
  Ref<Texture2D> texture_;
  Rect rect_;
};

class Material final : public Asset {
  ENG_ASSET(Material)
  Material() = default;
  explicit Material(std::string name, std::string shader = "Standard");
  // An engine-owned material.
  static Material& Create(std::string name, std::string shader = "Standard");

  const std::string& shader() const { return shader_; }
  void SetShader(std::string s) { shader_ = std::move(s); }

  bool HasProperty(std::string_view name) const;

  Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, const Color& c);
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  int GetInt(std::string_view name) const;
  void SetInt(std::string_view name, int v);
  Vec4 GetVector(std::string_view name) const;
  void SetVector(std::string_view name, const Vec4& v);
  Texture* GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, Texture* t);
  Vec2 GetTextureOffset(std::string_view name) const;
  void SetTextureOffset(std::string_view name, const Vec2& o);
  Vec2 GetTextureScale(std::string_view name) const;
  void SetTextureScale(std::string_view name, const Vec2& s);

  // Shortcuts on "_Color" and "_MainTex".
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(Texture* t) { SetTexture("_MainTex", t); }
  Vec2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(const Vec2& o) { SetTextureOffset("_MainTex", o); }
  Vec2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureScale(const Vec2& s) { SetTextureScale("_MainTex", s); }

  void EnableKeyword(std::string_view k);
  void DisableKeyword(std::string_view k);
  bool IsKeywordEnabled(std::string_view k) const;
  std::vector<std::string> shaderKeywords() const;

  // Draw order hint; 2000 (opaque geometry) unless set.
  int renderQueue() const { return renderQueue_; }
  void SetRenderQueue(int q) { renderQueue_ = q; }

  // Takes every property and keyword of other (the shader and name stay).
  void CopyPropertiesFromMaterial(const Material& other);

 private:
  struct TexSlot {
    Ref<Texture> texture;
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
  };
  // Effects read and write a few properties of a material every frame, so the colours and
  // vectors, and the floats and ints, are small flat arrays keyed by an id per property name
  // (names are kept once, for every material): a look-up reads one short array, not a tree
  // of string nodes. A name has at most one colour-or-vector and one float-or-int, as a colour
  // and a vector read each other (and a float and an int).
  struct Vec4Prop {
    uint32_t id;
    bool isColor;
    float x, y, z, w;
  };
  struct NumProp {
    uint32_t id = 0;
    bool isInt = false;
    float f = 0;
    int i = 0;
  };
  // Floats and ints, the ones set every frame: the first two in the material itself, in one
  // cache line with the count and the vector holding any more.
  struct NumList {
    static constexpr uint32_t kHead = 2;
    NumProp head[kHead];
    uint32_t count = 0;
    std::vector<NumProp> more;
    size_t size() const { return count; }
    // The entry at position i (0 <= i < count).
    NumProp& operator[](size_t i) { return i < kHead ? head[i] : more[i - kHead]; }
    const NumProp& operator[](size_t i) const { return i < kHead ? head[i] : more[i - kHead]; }
    NumProp& Add(const NumProp& p);
  };
  std::string shader_ = "Standard";
  std::vector<Vec4Prop> vec4s_;
  alignas(64) NumList nums_;
  std::map<std::string, TexSlot, std::less<>> textures_;
  std::vector<uint32_t> keywords_;  // ids of the enabled keywords
  int renderQueue_ = 2000;
};

}  // namespace eng

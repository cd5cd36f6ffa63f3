#include "engine/render/material.h"

namespace eng {

namespace {
// Values are set every frame by effects: an existing property is written in place, with no
// key string built for the look-up.
template <class Map, class V>
void Assign(Map& map, std::string_view n, const V& v) {
  if (auto it = map.find(n); it != map.end()) it->second = v;
  else map.emplace(std::string(n), v);
}
}  // namespace

Texture::Texture(std::string name, int width, int height) : width_(width), height_(height) {
  SetName(std::move(name));
}

Texture2D& Texture2D::Create(std::string name, int width, int height) {
  return Engine::Get().NewAsset<Texture2D>(std::move(name), width, height);
}

Sprite::Sprite(std::string name, Texture2D* texture, Rect rect) : texture_(texture), rect_(rect) {
  SetName(std::move(name));
  if (texture && rect_.width <= 0 && rect_.height <= 0)
    rect_ = Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
}

Sprite& Sprite::Create(std::string name, Texture2D* texture, Rect rect) {
  return Engine::Get().NewAsset<Sprite>(std::move(name), texture, rect);
}

Material::Material(std::string name, std::string shader) : shader_(std::move(shader)) { SetName(std::move(name)); }

Material& Material::Create(std::string name, std::string shader) {
  return Engine::Get().NewAsset<Material>(std::move(name), std::move(shader));
}

bool Material::HasProperty(std::string_view n) const {
  return colors_.count(n) || floats_.count(n) || ints_.count(n) || vectors_.count(n) || textures_.count(n);
}

Color Material::GetColor(std::string_view n) const {
  if (auto it = colors_.find(n); it != colors_.end()) return it->second;
  if (auto it = vectors_.find(n); it != vectors_.end()) return Color(it->second.x, it->second.y, it->second.z, it->second.w);
  return Color(0, 0, 0, 0);
}
void Material::SetColor(std::string_view n, const Color& c) {
  if (auto it = vectors_.find(n); it != vectors_.end()) vectors_.erase(it);
  Assign(colors_, n, c);
}

float Material::GetFloat(std::string_view n) const {
  if (auto it = floats_.find(n); it != floats_.end()) return it->second;
  if (auto it = ints_.find(n); it != ints_.end()) return static_cast<float>(it->second);
  return 0;
}
void Material::SetFloat(std::string_view n, float v) {
  if (auto it = ints_.find(n); it != ints_.end()) ints_.erase(it);
  Assign(floats_, n, v);
}

int Material::GetInt(std::string_view n) const {
  if (auto it = ints_.find(n); it != ints_.end()) return it->second;
  if (auto it = floats_.find(n); it != floats_.end()) return static_cast<int>(it->second);
  return 0;
}
void Material::SetInt(std::string_view n, int v) {
  if (auto it = floats_.find(n); it != floats_.end()) floats_.erase(it);
  Assign(ints_, n, v);
}

Vec4 Material::GetVector(std::string_view n) const {
  if (auto it = vectors_.find(n); it != vectors_.end()) return it->second;
  if (auto it = colors_.find(n); it != colors_.end()) return Vec4(it->second.r, it->second.g, it->second.b, it->second.a);
  return Vec4(0);
}
void Material::SetVector(std::string_view n, const Vec4& v) {
  if (auto it = colors_.find(n); it != colors_.end()) colors_.erase(it);
  Assign(vectors_, n, v);
}

Texture* Material::GetTexture(std::string_view n) const {
  auto it = textures_.find(n);
  return it == textures_.end() ? nullptr : it->second.texture.get();
}
void Material::SetTexture(std::string_view n, Texture* t) {
  auto it = textures_.find(n);
  if (it == textures_.end()) it = textures_.emplace(std::string(n), TexSlot{}).first;
  it->second.texture = t;
}
Vec2 Material::GetTextureOffset(std::string_view n) const {
  auto it = textures_.find(n);
  return it == textures_.end() ? Vec2(0, 0) : it->second.offset;
}
void Material::SetTextureOffset(std::string_view n, const Vec2& o) {
  auto it = textures_.find(n);
  if (it == textures_.end()) it = textures_.emplace(std::string(n), TexSlot{}).first;
  it->second.offset = o;
}
Vec2 Material::GetTextureScale(std::string_view n) const {
  auto it = textures_.find(n);
  return it == textures_.end() ? Vec2(1, 1) : it->second.scale;
}
void Material::SetTextureScale(std::string_view n, const Vec2& s) {
  auto it = textures_.find(n);
  if (it == textures_.end()) it = textures_.emplace(std::string(n), TexSlot{}).first;
  it->second.scale = s;
}

void Material::EnableKeyword(std::string_view k) {
  if (!keywords_.count(k)) keywords_.emplace(k);
}
void Material::DisableKeyword(std::string_view k) {
  if (auto it = keywords_.find(k); it != keywords_.end()) keywords_.erase(it);
}
bool Material::IsKeywordEnabled(std::string_view k) const { return keywords_.count(k) > 0; }
std::vector<std::string> Material::shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

void Material::CopyPropertiesFromMaterial(const Material& o) {
  colors_ = o.colors_;
  floats_ = o.floats_;
  ints_ = o.ints_;
  vectors_ = o.vectors_;
  textures_ = o.textures_;
  keywords_ = o.keywords_;
  renderQueue_ = o.renderQueue_;
}

}  // namespace eng

/*
 * Keeps what materials were given under string names and answers it back. One table for the whole
 * process turns names into integer ids; colours and vectors share one list of entries keyed by id,
 * floats and ints another, and enabled keywords are a plain list of ids, while textures sit in a
 * map keyed by the name itself. A getter scans for the name and falls back to a default. A setter
 * does the same scan and appends an entry on a miss, which is when a new name enters the table.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace eng {

namespace {
// Property and keyword names, each given a dense id the first time a material takes it. The
// table only grows: names come from code and content, a few dozen in all. A look-up compares
// the name with those of the material's own few entries (the table's strings are shared by
// every material, so they stay in cache), so only a name new to the material is hashed.
struct NameHash {
  using is_transparent = void;
  // Hash and equality are both transparent, so find takes a string_view without building a
  // std::string.
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// The two members mirror each other: names[id] is the string that ids maps to id. Ids follow the
// order of first use, so they mean nothing outside the running process.
struct NameTable {
  std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> ids;
  std::vector<std::string> names;
};
NameTable& Names() {
  static NameTable table;
  return table;
}
// The id of a name, made if new.
uint32_t Intern(std::string_view n) {
  NameTable& t = Names();
  if (auto it = t.ids.find(n); it != t.ids.end()) return it->second;
  // The next id is the current length: with three names stored, a new one gets id 3 and lands at
  // names[3].
  const auto id = static_cast<uint32_t>(t.names.size());
  t.names.emplace_back(n);
  t.ids.emplace(std::string(n), id);
  return id;
}
// The id must come from Intern, as the index is not checked. Sizes are compared first, so memcmp
// stays inside both strings.
bool Named(uint32_t id, std::string_view n) {
  const std::string& s = Names().names[id];
  return s.size() == n.size() && std::memcmp(s.data(), n.data(), n.size()) == 0;
}
// The entry of that name in a material's list, or null.
template <class V>
auto FindIn(V& v, std::string_view n) -> decltype(&v[0]) {
  // Needs only size() and operator[], so it serves both std::vector and NumList. The pointer it
  // gives holds until an entry is added to the list.
  for (size_t i = 0, size = v.size(); i < size; ++i)
    if (Named(v[i].id, n)) return &v[i];
  return nullptr;
}
}  // namespace

Material::NumProp& Material::NumList::Add(const NumProp& p) {
  // Count covers both parts: a third entry makes it 3 and goes to more[0], where operator[](2)
  // finds it. A reference into more may dangle after the next Add.
  if (count < kHead) return head[count++] = p;
  ++count;
  return more.emplace_back(p);
}

Texture::Texture(std::string name, int width, int height) : width_(width), height_(height) {
  SetName(std::move(name));
}

Texture2D& Texture2D::Create(std::string name, int width, int height) {
  return Engine::Get().NewAsset<Texture2D>(std::move(name), width, height);
}

Sprite::Sprite(std::string name, Texture2D* texture, Rect rect) : texture_(texture), rect_(rect) {
  SetName(std::move(name));
  // Both sides must be zero or less for the texture's size to be used: 64 x 32 gives Rect{0, 0,
  // 64, 32}, but a rect of width 0 and height 10 stays as given.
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

// A texture name counts once its texture, offset or scale was set, even if the texture is null.
bool Material::HasProperty(std::string_view n) const {
  return FindIn(vec4s_, n) || FindIn(nums_, n) || textures_.count(n);
}

Color Material::GetColor(std::string_view n) const {
  if (const Vec4Prop* p = FindIn(vec4s_, n)) return Color(p->x, p->y, p->z, p->w);
  return Color(0, 0, 0, 0);
}
void Material::SetColor(std::string_view n, const Color& c) {
  Vec4Prop* p = FindIn(vec4s_, n);
  // The entry is then rewritten whole under its old id, so a name last set as a vector becomes a
  // colour.
  if (!p) p = &vec4s_.emplace_back(Vec4Prop{Intern(n), true, 0, 0, 0, 0});
  *p = Vec4Prop{p->id, true, c.r, c.g, c.b, c.a};
}

float Material::GetFloat(std::string_view n) const {
  if (const NumProp* p = FindIn(nums_, n)) return p->isInt ? static_cast<float>(p->i) : p->f;
  return 0;
}
void Material::SetFloat(std::string_view n, float v) {
  NumProp* p = FindIn(nums_, n);
  if (!p) p = &nums_.Add(NumProp{Intern(n), false, 0, 0});
  // Only the flag and the matching field change; the getters ignore the older value left in i
  // while isInt is false.
  p->isInt = false;
  p->f = v;
}

int Material::GetInt(std::string_view n) const {
  // The cast drops the fraction: 2.9 reads as 2 and -2.9 as -2.
  if (const NumProp* p = FindIn(nums_, n)) return p->isInt ? p->i : static_cast<int>(p->f);
  return 0;
}
void Material::SetInt(std::string_view n, int v) {
  NumProp* p = FindIn(nums_, n);
  if (!p) p = &nums_.Add(NumProp{Intern(n), true, 0, 0});
  p->isInt = true;
  p->i = v;
}

Vec4 Material::GetVector(std::string_view n) const {
  if (const Vec4Prop* p = FindIn(vec4s_, n)) return Vec4(p->x, p->y, p->z, p->w);
  return Vec4(0);
}
void Material::SetVector(std::string_view n, const Vec4& v) {
  Vec4Prop* p = FindIn(vec4s_, n);
  if (!p) p = &vec4s_.emplace_back(Vec4Prop{Intern(n), false, 0, 0, 0, 0});
  *p = Vec4Prop{p->id, false, v.x, v.y, v.z, v.w};
}

Texture* Material::GetTexture(std::string_view n) const {
  auto it = textures_.find(n);
  return it == textures_.end() ? nullptr : it->second.texture.get();
}
void Material::SetTexture(std::string_view n, Texture* t) {
  auto it = textures_.find(n);
  // A new slot starts with offset 0 and scale 1, so texture, offset and scale can be set in any
  // order. A null texture keeps the slot and its other values.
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
  // Skipping a keyword already present keeps each id in the list at most once.
  for (uint32_t id : keywords_)
    if (Named(id, k)) return;
  keywords_.push_back(Intern(k));
}
void Material::DisableKeyword(std::string_view k) {
  // Compares by name and does not intern, so disabling an unknown keyword leaves the table alone.
  std::erase_if(keywords_, [k](uint32_t id) { return Named(id, k); });
}
bool Material::IsKeywordEnabled(std::string_view k) const {
  return std::any_of(keywords_.begin(), keywords_.end(), [k](uint32_t id) { return Named(id, k); });
}
std::vector<std::string> Material::shaderKeywords() const {
  std::vector<std::string> out;
  out.reserve(keywords_.size());
  for (uint32_t id : keywords_) out.push_back(Names().names[id]);
  // Sorted by name, so the answer does not depend on the order in which keywords were enabled.
  std::sort(out.begin(), out.end());
  return out;
}

// Ids mean the same in every material, so the lists copy as they are. They replace this material's
// lists rather than merge: a property set only here is gone afterwards.
void Material::CopyPropertiesFromMaterial(const Material& o) {
  vec4s_ = o.vec4s_;
  nums_ = o.nums_;
  textures_ = o.textures_;
  keywords_ = o.keywords_;
  renderQueue_ = o.renderQueue_;
}

}  // namespace eng

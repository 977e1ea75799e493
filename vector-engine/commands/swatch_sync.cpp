#include "vector-engine/commands/swatch_sync.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base64.h"
#include "platform/uuid.h"
#include "platform/worker_pool.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/commands/swatch_library.h"
#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/colour_text.h"
#include "vector-engine/text/char_styles.h"

namespace svgscene {

namespace {

struct Paint {
  const char* attribute;  // "fill" or "stroke"
  const char* link;       // local name of the swatch link
  const char* link_qname;
};
constexpr std::array<Paint, 2> kPaints{{{"fill", "fill-swatch", "se:fill-swatch"},
                                        {"stroke", "stroke-swatch", "se:stroke-swatch"}}};

// Containers, definitions and metadata: they carry no paint of their own.
constexpr std::array<std::string_view, 8> kPassedOver = {"g",     "svg",   "defs",           "stop",
                                                         "title", "style", "lineargradient", "radialgradient"};

// The attribute's text, empty when missing, without a copy.
std::string_view attr_view(const Node& node, std::string_view name) {
  const Attr* a = node.find_attr(name);
  return a != nullptr ? std::string_view(a->value) : std::string_view();
}

// The paints of an element, read in one pass over its entries: the link
// pass visits every element of the document. Each is the first entry of its
// local name, as Node::find_attr gives it; empty when missing.
struct PaintTexts {
  std::string_view fill;
  std::string_view stroke;

  explicit PaintTexts(const Node& node) {
    bool fill_seen = false;
    bool stroke_seen = false;
    for (const Attr& a : node.attrs) {
      const std::string_view local = local_name(a.qname);
      if (!fill_seen && local == kPaints[0].attribute) {
        fill_seen = true;
        fill = a.value;
      } else if (!stroke_seen && local == kPaints[1].attribute) {
        stroke_seen = true;
        stroke = a.value;
      }
    }
  }
};

// Swatch ids looked up by the link's text without making a string of it.
struct SwatchIdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using SwatchIdSet = std::unordered_set<std::string, SwatchIdHash, std::equal_to<>>;

// One pass over the entries: the first "id" counts, as Node::attr reads it.
bool is_nonprint(const Node& node) {
  bool id_seen = false;
  for (const Attr& a : node.attrs) {
    const std::string_view local = local_name(a.qname);
    if (local == "data-wexo-guides-layer" || local == "data-wexo-guide" || local == "data-wexo-nonprint") return true;
    if (local == "id" && !id_seen) {
      id_seen = true;
      if (a.value == kGuidesLayerId) return true;
    }
  }
  return false;
}

void add_nonprint(const Node& node, bool inherited, std::unordered_set<std::uint64_t>& out) {
  const bool element = node.type == NodeType::element;
  const bool marked = inherited || (element && is_nonprint(node));
  if (marked && element) out.insert(node.id);
  for (const Node& child : node.children) add_nonprint(child, marked, out);
}

// An element of the document as the link pass sees it. The nodes are read
// before any link is set, and setting links changes no node's place, so
// the pointers hold for the pass.
struct Carrier {
  const Node* node = nullptr;
  std::ptrdiff_t parent = -1;  // the carrier of the parent element; -1 below the document
  bool own_mark = false;       // a guide or non-printing mark itself
  bool marked = false;         // that, or inside one
  bool paints = false;         // takes part in the links
  bool text_child = false;
  std::string fill_key;
  std::string stroke_key;
  // The present links, read before any is set.
  std::string_view fill_link;
  std::string_view stroke_link;
};

// The elements below `node` in pre-order, each after its parent.
void gather_carriers(const Node& node, std::ptrdiff_t parent, std::vector<Carrier>& out) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    Carrier carrier;
    carrier.node = &child;
    carrier.parent = parent;
    out.push_back(std::move(carrier));
    gather_carriers(child, static_cast<std::ptrdiff_t>(out.size()) - 1, out);
  }
}

// The document's elements with their marks, as collect_nonprint_ids marks
// them, and their paints; each element is read in bands on the pool. While
// some id occurs twice the pass reads, as it always did, the node that the
// scene's lookup names and skips an id any of whose holders is marked.
std::vector<Carrier> paint_carriers(Scene& scene, const Node& document) {
  std::vector<Carrier> carriers;
  carriers.reserve(std::min<std::size_t>(scene.next_id, std::size_t{1} << 20));
  gather_carriers(document, -1, carriers);
  const int count = static_cast<int>(carriers.size());
  // A smaller document is read quicker here than handed to a busy pool.
  constexpr int kMinBand = 1024;
  platform::parallel_bands(count, kMinBand, 0, [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      Carrier& carrier = carriers[static_cast<std::size_t>(i)];
      carrier.own_mark = is_nonprint(*carrier.node);
    }
  });
  const bool document_marked = is_nonprint(document);
  for (Carrier& carrier : carriers) {
    const bool inherited =
        carrier.parent < 0 ? document_marked : carriers[static_cast<std::size_t>(carrier.parent)].marked;
    carrier.marked = inherited || carrier.own_mark;
  }
  std::vector<bool> seen(scene.next_id + 1);
  bool repeated = false;
  for (const Carrier& carrier : carriers) {
    const std::uint64_t id = carrier.node->id;
    if (id >= seen.size()) seen.resize(id + 1);
    if (seen[id]) repeated = true;
    seen[id] = true;
  }
  if (repeated) {
    std::unordered_set<std::uint64_t> marked;
    for (const Carrier& carrier : carriers) {
      if (carrier.marked) marked.insert(carrier.node->id);
    }
    for (Carrier& carrier : carriers) {
      carrier.marked = marked.contains(carrier.node->id);
      carrier.node = scene.find(carrier.node->id);
      if (carrier.node == nullptr || carrier.node->type != NodeType::element) carrier.marked = true;
    }
  }
  platform::parallel_bands(count, kMinBand, 0, [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      Carrier& carrier = carriers[static_cast<std::size_t>(i)];
      if (carrier.marked) continue;
      const std::string name = ascii_lower(local_name(carrier.node->tag));
      if (std::find(kPassedOver.begin(), kPassedOver.end(), name) != kPassedOver.end()) continue;
      carrier.paints = true;
      carrier.text_child = name == "tspan" || name == "textpath";
      const PaintTexts paints(*carrier.node);
      carrier.fill_key = normalize_hex_color(paints.fill);
      carrier.stroke_key = normalize_hex_color(paints.stroke);
      if (!carrier.fill_key.empty()) carrier.fill_link = attr_view(*carrier.node, kPaints[0].link);
      if (!carrier.stroke_key.empty()) carrier.stroke_link = attr_view(*carrier.node, kPaints[1].link);
    }
  });
  return carriers;
}

// The elements of the document element, with the document element's id.
std::vector<std::uint64_t> document_elements(const Scene& scene, std::uint64_t* document_id) {
  std::vector<std::uint64_t> ids;
  const Node* document = root_svg_element(scene);
  if (document == nullptr) return ids;
  *document_id = document->id;
  collect_element_ids(*document, ids);
  return ids;
}


// Paints every element linked to the swatch with `hex` and re-tints its
// spans of area text; the number of linked paints.
std::int32_t recolour_links(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& elements,
                            std::string_view id, std::string_view hex) {
  std::int32_t count = 0;
  for (const Paint& paint : kPaints) {
    for (std::uint64_t element : elements) {
      const Node* node = scene.find(element);
      if (node == nullptr || node->attr(paint.link) != id) continue;
      ++count;
      if (node->attr(paint.attribute) != hex) tx.set_attr(element, paint.attribute, std::string(hex));
    }
  }
  for (std::uint64_t element : elements) {
    const Node* node = scene.find(element);
    if (node == nullptr) continue;
    const std::string styles = node->attr("data-wexo-charstyles");
    std::string rewritten;
    if (!styles.empty() && char_styles_json(styles, std::string(id), std::string(hex), rewritten)) {
      tx.set_attr(element, "data-wexo-charstyles", rewritten);
    }
  }
  return count;
}

void drop_links(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& elements, std::string_view id) {
  for (const Paint& paint : kPaints) {
    for (std::uint64_t element : elements) {
      const Node* node = scene.find(element);
      if (node != nullptr && node->attr(paint.link) == id) tx.set_attr(element, paint.link_qname, std::nullopt);
    }
  }
}

// A paint that names a definition: its link is no use of a swatch.
bool names_definition(std::string_view paint) {
  constexpr std::string_view kUrl = "url(";
  if (paint.size() < kUrl.size()) return false;
  for (std::size_t i = 0; i < kUrl.size(); ++i) {
    const char c = paint[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kUrl[i]) return false;
  }
  return true;
}

// Links counted by their text, which the scene holds while they are counted.
using LinkCounts = std::unordered_map<std::string_view, std::int32_t>;

// What the count reads of one element, in one pass over its attributes:
// each name's first entry, as the attribute lookups take it, and the marks
// of is_nonprint.
struct UsageReading {
  bool nonprint = false;
  std::array<std::string_view, 2> links;   // per paint of kPaints
  std::array<std::string_view, 2> paints;
};

UsageReading read_usage(const Node& node) {
  UsageReading reading;
  bool id_seen = false;
  std::array<bool, 2> link_seen{};
  std::array<bool, 2> paint_seen{};
  for (const Attr& a : node.attrs) {
    const std::string_view local = local_name(a.qname);
    if (local == "data-wexo-guides-layer" || local == "data-wexo-guide" || local == "data-wexo-nonprint") {
      reading.nonprint = true;
    } else if (local == "id") {
      if (!id_seen && a.value == kGuidesLayerId) reading.nonprint = true;
      id_seen = true;
    } else {
      for (std::size_t i = 0; i < kPaints.size(); ++i) {
        if (!link_seen[i] && local == kPaints[i].link) {
          link_seen[i] = true;
          reading.links[i] = a.value;
        } else if (!paint_seen[i] && local == kPaints[i].attribute) {
          paint_seen[i] = true;
          reading.paints[i] = a.value;
        }
      }
    }
  }
  return reading;
}

// The links of the printing elements below `node`, in one walk; false when
// an id repeats, which only the scene's lookup counts as it always did.
bool count_printing_links(const Node& node, bool marked, std::vector<bool>& seen, LinkCounts& counts) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    if (child.id >= seen.size()) seen.resize(child.id + 1);
    if (seen[child.id]) return false;
    seen[child.id] = true;
    const UsageReading reading = read_usage(child);
    const bool child_marked = marked || reading.nonprint;
    if (!child_marked) {
      for (std::size_t i = 0; i < kPaints.size(); ++i) {
        if (!reading.links[i].empty() && !names_definition(reading.paints[i])) ++counts[reading.links[i]];
      }
    }
    if (!count_printing_links(child, child_marked, seen, counts)) return false;
  }
  return true;
}

// The count by the scene's lookup, which names one node of a repeated id
// and skips the id when any of its holders is marked.
std::map<std::string, std::int32_t> swatch_usage_by_lookup(Scene& scene) {
  std::map<std::string, std::int32_t> usage;
  const Node* document = root_svg_element(scene);
  if (document == nullptr) return usage;
  std::unordered_set<std::uint64_t> skip;
  collect_nonprint_ids(*document, skip);
  std::vector<std::uint64_t> elements;
  collect_element_ids(*document, elements);
  for (const Paint& paint : kPaints) {
    for (std::uint64_t id : elements) {
      const Node* node = scene.find(id);
      if (node == nullptr || skip.contains(id)) continue;
      const std::string link = node->attr(paint.link);
      if (link.empty() || ascii_lower(node->attr(paint.attribute)).starts_with("url(")) continue;
      ++usage[link];
    }
  }
  return usage;
}

}  // namespace

void sync_swatch_links(Scene& scene, Transaction& tx, SwatchContext& context, std::int32_t& created,
                       std::int32_t& linked) {
  const Node* document = root_svg_element(scene);
  if (document == nullptr) return;
  const std::uint64_t document_id = document->id;
  std::vector<SwatchRecord> records = parse_swatch_library(scene);
  SwatchIdSet known;
  std::unordered_map<std::string, std::size_t> by_colour;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records[i].id.empty()) known.insert(records[i].id);
    if (records[i].is_gradient) continue;
    const std::string key = normalize_hex_color(records[i].hex);
    if (!key.empty()) by_colour[key] = i;
  }
  // Tombs are compared by colour too, so that a deleted "#f00" stays deleted.
  std::unordered_set<std::string> tombs;
  for (const std::string& tomb : parse_swatch_tombs(scene)) {
    const std::string key = normalize_hex_color(tomb);
    tombs.insert(key.empty() ? tomb : key);
  }
  std::vector<Carrier> carriers = paint_carriers(scene, *document);

  const std::int32_t created_before = created;
  const std::int32_t linked_before = linked;
  // Links the element's paint of colour `key` to its swatch, made when new.
  // `link` is the element's present link of that paint, read before any change.
  // The links are set afterwards, all at once: the swatch ids are then settled.
  struct NewLink {
    std::uint64_t id = 0;
    std::size_t record = 0;
  };
  // Where an id repeats, its second element is the first one again, already
  // linked to a known swatch.
  std::vector<bool> linked_now;
  // Most elements of a step share one colour.
  const std::string* last_key = nullptr;
  std::size_t last_record = 0;
  auto link_paint = [&](std::vector<NewLink>& out, const Node& node, std::string_view link, bool text_child,
                        const std::string& key) {
    if (!link.empty() && known.contains(link)) return;
    if (node.id < linked_now.size() && linked_now[node.id]) return;
    std::size_t record = 0;
    if (last_key != nullptr && *last_key == key) {
      record = last_record;
    } else if (auto it = by_colour.find(key); it != by_colour.end()) {
      record = it->second;
      last_key = &key;
      last_record = record;
    } else if (tombs.contains(key)) {
      return;
    } else {
      std::string swatch = context.make_id ? context.make_id() : new_swatch_uuid();
      known.insert(swatch);
      records.push_back({std::move(swatch), key, key, false, {}});
      record = records.size() - 1;
      by_colour[key] = record;
      ++created;
    }
    if (!text_child) {
      out.push_back({node.id, record});
      if (node.id >= linked_now.size()) linked_now.resize(node.id + 1);
      linked_now[node.id] = true;
      ++linked;
    }
  };
  // Every fill first, then every stroke; each link is read when its element
  // comes. Setting a fill's link changes no stroke's.
  std::array<std::vector<NewLink>, 2> links;
  for (const Carrier& carrier : carriers) {
    if (carrier.paints && !carrier.fill_key.empty()) {
      link_paint(links[0], *carrier.node, carrier.fill_link, carrier.text_child, carrier.fill_key);
    }
  }
  linked_now.clear();
  for (const Carrier& carrier : carriers) {
    if (carrier.paints && !carrier.stroke_key.empty()) {
      link_paint(links[1], *carrier.node, carrier.stroke_link, carrier.text_child, carrier.stroke_key);
    }
  }
  for (std::size_t p = 0; p < kPaints.size(); ++p) {
    std::vector<Transaction::AttrSet> sets;
    sets.reserve(links[p].size());
    for (const NewLink& link : links[p]) sets.push_back({link.id, kPaints[p].link_qname, records[link.record].id});
    tx.set_attr_each(sets);
  }
  if (created != created_before || linked != linked_before) {
    tx.set_attr(document_id, "se:swatches", serialize_swatch_library(records));
  }
}

ColorResult swatch_autocreate(Scene& scene, SwatchContext& context) {
  ColorResult result;
  Transaction tx = scene.begin("Add Unused Colors");
  sync_swatch_links(scene, tx, context, result.created, result.linked);
  result.ok = true;
  result.changed = !tx.changes.changes.empty();
  scene.commit(tx);
  return result;
}

std::int32_t swatch_update(Scene& scene, std::string_view id, std::string_view hex) {
  if (id.empty() || hex.empty()) return 0;
  std::uint64_t document_id = 0;
  const std::vector<std::uint64_t> elements = document_elements(scene, &document_id);
  if (document_id == 0) return 0;
  Transaction tx = scene.begin("Update Swatch");
  const std::int32_t count = recolour_links(scene, tx, elements, id, hex);
  scene.commit(tx);
  return count;
}

bool swatch_delete_refs(Scene& scene, std::string_view id) {
  if (id.empty()) return false;
  std::uint64_t document_id = 0;
  const std::vector<std::uint64_t> elements = document_elements(scene, &document_id);
  if (document_id == 0) return false;
  Transaction tx = scene.begin("Delete Swatch");
  drop_links(scene, tx, elements, id);
  const bool changed = !tx.changes.changes.empty();
  scene.commit(tx);
  return changed;
}

namespace {

// A stored swatch text's step as the stretch of the decoded text that
// changed: undo and redo splice it and encode the text again. A history of
// edits to a long library then holds what each edit changed, not two copies
// of the library a step. Replayed in history order, as every change is.
class StoredTextSplice : public Change {
 public:
  std::uint64_t node_id = 0;
  std::string local;
  std::size_t at = 0;
  std::string before;
  std::string after;
  bool was_dirty = false;

  void apply(NodeLookup& nodes) override { splice(nodes, before.size(), after, true); }
  void unapply(NodeLookup& nodes) override { splice(nodes, after.size(), before, was_dirty); }
  void collect(IdSet& ids) const override { ids.insert(node_id); }
  ChangeKind kind() const override { return ChangeKind::set_attr; }

 private:
  void splice(NodeLookup& nodes, std::size_t removed, const std::string& inserted, bool dirty) const {
    Node* node = nodes.find(node_id);
    Attr* attr = node == nullptr ? nullptr : node->find_attr(local);
    if (attr == nullptr) return;
    std::string text;
    if (!platform::base64_decode_strict(attr->value, &text) || at + removed > text.size()) return;
    text.replace(at, removed, inserted);
    attr->value = platform::base64_encode(text);
    attr->dirty = dirty;
  }
};

// Stores `text` base64-encoded in the document's attribute. An attribute that
// holds plain canonical base64 already records only the changed stretch;
// anything else is set whole.
void set_stored_text(Scene& scene, Transaction& tx, std::uint64_t document_id, std::string_view qname,
                     const std::string& text) {
  const std::string local(qname.substr(qname.find(':') + 1));
  Node* node = scene.find(document_id);
  Attr* attr = node == nullptr ? nullptr : node->find_attr(local);
  std::string old;
  if (attr == nullptr || !attr->has_value || !attr->raw.empty() || attr->qname != qname ||
      !platform::base64_decode_strict(attr->value, &old) || platform::base64_encode(old) != attr->value) {
    tx.set_attr(document_id, qname, platform::base64_encode(text));
    return;
  }
  if (old == text) return;
  const std::size_t shorter = std::min(old.size(), text.size());
  std::size_t head = 0;
  while (head < shorter && old[head] == text[head]) ++head;
  std::size_t tail = 0;
  while (tail < shorter - head && old[old.size() - 1 - tail] == text[text.size() - 1 - tail]) ++tail;
  auto splice = std::make_unique<StoredTextSplice>();
  splice->node_id = document_id;
  splice->local = local;
  splice->at = head;
  splice->before = old.substr(head, old.size() - head - tail);
  splice->after = text.substr(head, text.size() - head - tail);
  splice->was_dirty = attr->dirty;
  attr->value = platform::base64_encode(text);
  attr->dirty = true;
  tx.changes.changes.push_back(std::move(splice));
}

}  // namespace

bool swatch_change(Scene& scene, const SwatchChange& change) {
  std::uint64_t document_id = 0;
  const std::vector<std::uint64_t> elements = document_elements(scene, &document_id);
  if (document_id == 0) return false;
  Transaction tx = scene.begin(change.label);
  if (change.library) set_stored_text(scene, tx, document_id, "se:swatches", *change.library);
  if (change.tombs) set_stored_text(scene, tx, document_id, "se:swatch-tombs", *change.tombs);
  for (const auto& [id, hex] : change.recolours) {
    if (!id.empty() && !hex.empty()) recolour_links(scene, tx, elements, id, hex);
  }
  for (const std::string& id : change.unlinks) {
    if (!id.empty()) drop_links(scene, tx, elements, id);
  }
  const bool changed = !tx.changes.changes.empty();
  scene.commit(tx);
  return changed;
}

std::int32_t swatch_adopt(Scene& scene, const std::optional<std::string>& library,
                          const std::optional<std::string>& tombs, bool link_used, SwatchContext& context) {
  const Node* document = root_svg_element(scene);
  if (document == nullptr) return 0;
  const std::uint64_t document_id = document->id;
  Transaction tx = scene.begin("Load Swatches");
  if (library) tx.set_attr(document_id, "se:swatches", platform::base64_encode(*library));
  if (tombs) tx.set_attr(document_id, "se:swatch-tombs", platform::base64_encode(*tombs));
  std::int32_t created = 0;
  std::int32_t linked = 0;
  if (link_used) sync_swatch_links(scene, tx, context, created, linked);
  scene.commit_untracked(tx);
  return created;
}

std::map<std::string, std::int32_t> swatch_usage(Scene& scene) {
  std::map<std::string, std::int32_t> usage;
  const Node* document = root_svg_element(scene);
  if (document == nullptr) return usage;
  LinkCounts counts;
  std::vector<bool> seen(scene.next_id + 1);
  if (!count_printing_links(*document, is_nonprint(*document), seen, counts)) return swatch_usage_by_lookup(scene);
  for (const auto& [link, count] : counts) usage.emplace(std::string(link), count);
  return usage;
}

void collect_element_ids(const Node& node, std::vector<std::uint64_t>& out) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    out.push_back(child.id);
    collect_element_ids(child, out);
  }
}

void collect_nonprint_ids(const Node& node, std::unordered_set<std::uint64_t>& out) { add_nonprint(node, false, out); }

std::string new_swatch_uuid() { return platform::random_uuid_text(); }

}  // namespace svgscene

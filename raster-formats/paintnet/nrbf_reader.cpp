/*
 * Parses a .NET binary serialization stream into a table of objects keyed by id. `read_stream`
 * reads top-level records until the end marker; `read_record` handles one record and is entered
 * again for the members and elements nested in it. References are stored as plain ids and looked
 * up later with `find` or `resolve`, because an id may be used before its object has been read.
 * The first failure sets `failed_`, which makes later reads fail too. Limits on depth, counts and
 * total values keep a short stream from exhausting the stack or memory.
 */
#include "raster-formats/paintnet/nrbf_reader.h"

#include <cstring>
#include <new>

#include "platform/byte_order.h"

namespace photodoc {

namespace {

enum : std::uint8_t {
  kStreamHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kBinaryObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
  kObjectNullMultiple256 = 13,
  kObjectNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
};

// The kinds of member that carry extra type information or, for `kPrimitiveType`, are stored bare
// without a record byte. Other values need no handling of their own.
enum : std::uint8_t { kPrimitiveType = 0, kSystemClassType = 3, kClassType = 4, kPrimitiveArrayType = 7 };

constexpr std::uint32_t kMaxMembers = 4096;
constexpr std::uint64_t kMaxArrayLength = 4194304;
constexpr std::uint64_t kMaxArrayProduct = 16777216;
constexpr std::uint64_t kMaxPrimitiveArrayLength = 67108864;
constexpr int kMaxDepth = 64;
// Members and elements one stream may make in all (each value takes some
// tens of bytes): runs of nulls and classes of empty primitives would
// otherwise let a few bytes ask for gigabytes.
constexpr std::uint64_t kValueBudget = 4194304;

// The depth of record reads under way, kept right on every return.
class DepthGuard {
 public:
  explicit DepthGuard(int* depth) : depth_(depth) { ++*depth_; }
  ~DepthGuard() { --*depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int* depth_;
};

}  // namespace

NrbfReader::NrbfReader(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t start)
    : bytes_(bytes), size_(size), position_(start) {}

bool NrbfReader::fail() {
  failed_ = true;
  return false;
}

bool NrbfReader::take(std::uint64_t count, const std::uint8_t** at) {
  // The position is compared before the subtraction, and `count` is not added to it, so no
  // unsigned value can wrap even for a huge count. Moving to the end on failure leaves no bytes
  // for a later read.
  if (failed_ || position_ > size_ || size_ - position_ < count) {
    position_ = size_;
    return fail();
  }
  *at = bytes_ + position_;
  position_ += count;
  return true;
}

// Zero is also a valid byte, and 0 is the stream header's record type, so callers have to test
// `failed_` to tell a failed read.
std::uint8_t NrbfReader::u8() {
  const std::uint8_t* p = nullptr;
  return take(1, &p) ? *p : 0;
}

std::int32_t NrbfReader::s32() {
  const std::uint8_t* p = nullptr;
  return take(4, &p) ? static_cast<std::int32_t>(platform::load_u32(p, true)) : 0;
}

// `values_made_` never passes the budget, so the subtraction cannot wrap. The array readers spend
// before they reserve room.
bool NrbfReader::spend(std::uint64_t values) {
  if (values > kValueBudget - values_made_) return fail();
  values_made_ += values;
  return true;
}

const NrbfObject* NrbfReader::find(std::int32_t id) const {
  const auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second.get();
}

const NrbfObject* NrbfReader::resolve(const NrbfValue& value) const {
  return value.kind == NrbfValue::Reference ? find(value.reference) : nullptr;
}

NrbfObject* NrbfReader::add_object(std::unique_ptr<NrbfObject> object) {
  // An id given twice would leave earlier references naming a different
  // object, or a member read filling a destroyed one: the stream is refused.
  const auto [it, inserted] = objects_.emplace(object->id, std::move(object));
  if (!inserted) {
    fail();
    return nullptr;
  }
  // The table owns the object through a pointer, so this address holds while nested records add
  // more entries and the caller goes on filling it.
  return it->second.get();
}

// The length in bytes comes first, seven bits per byte with the low bits leading and the top bit
// meaning more follow: AC 02 gives 44 + 2 * 128 = 300. An empty result may be an empty string or a
// failure, which only `failed_` tells apart.
std::string NrbfReader::read_string() {
  std::uint32_t length = 0;
  for (int k = 0; k < 5; ++k) {
    const std::uint8_t b = u8();
    if (failed_) return {};
    // Four bytes have given 28 bits, so the fifth adds only its low four and ends the length
    // whatever its top bit says.
    if (k == 4) {
      length |= std::uint32_t(b & 0x0F) << 28;
      break;
    }
    length |= std::uint32_t(b & 0x7F) << (7 * k);
    if (!(b & 0x80)) break;
  }
  const std::uint8_t* p = nullptr;
  if (!take(length, &p)) return {};
  return std::string(reinterpret_cast<const char*>(p), length);
}

bool NrbfReader::read_primitive(std::uint8_t primitive_type, NrbfValue* value) {
  *value = NrbfValue{};
  const std::uint8_t* p = nullptr;
  const auto integer = [&](int bytes, bool sign) {
    if (!take(bytes, &p)) return false;
    std::uint64_t v = platform::load_uint(p, bytes, true);
    // Copies the sign bit upwards: a one-byte FE is 254, and with the upper 56 bits set it becomes
    // -2. Eight-byte values are left out since they fill the result and a shift by 64 would be
    // undefined.
    if (sign && bytes < 8 && (v >> (8 * bytes - 1)) & 1) v |= ~std::uint64_t(0) << (8 * bytes);
    value->kind = NrbfValue::Integer;
    value->integer = static_cast<std::int64_t>(v);
    return true;
  };
  switch (primitive_type) {
    case 1:
      if (!take(1, &p)) return false;
      value->kind = NrbfValue::Boolean;
      value->boolean = *p != 0;
      return true;
    case 2: return integer(1, false);
    case 3: {
      if (!take(1, &p)) return false;
      const std::uint8_t first = *p;
      // The first byte of a UTF-8 character tells how many more belong to it, E2 for example two.
      // They are consumed to keep the stream in step; the value holds the first byte alone.
      const int more = (first & 0xE0) == 0xC0 ? 1 : (first & 0xF0) == 0xE0 ? 2 : (first & 0xF8) == 0xF0 ? 3 : 0;
      if (more && !take(more, &p)) return false;
      value->kind = NrbfValue::Integer;
      value->integer = first;
      return true;
    }
    case 5:
    case 18:
      value->text = read_string();
      if (failed_) return false;
      value->kind = NrbfValue::String;
      return true;
    case 6:
    case 11: {
      const int bytes = primitive_type == 6 ? 8 : 4;
      if (!take(bytes, &p)) return false;
      value->kind = NrbfValue::Real;
      if (bytes == 8) {
        const std::uint64_t bits = platform::load_uint(p, 8, true);
        std::memcpy(&value->real, &bits, 8);
      } else {
        const std::uint32_t bits = platform::load_u32(p, true);
        float f = 0;
        std::memcpy(&f, &bits, 4);
        value->real = f;
      }
      return true;
    }
    case 7: return integer(2, true);
    case 8: return integer(4, true);
    case 9: return integer(8, true);
    case 10: return integer(1, true);
    case 12:
    case 13:
    case 16: return integer(8, false);
    case 14: return integer(2, false);
    case 15: return integer(4, false);
    case 17: return !failed_;
    default: return fail();
  }
}

bool NrbfReader::read_additional_info(std::uint8_t binary_type, std::uint8_t* additional_type) {
  *additional_type = 0;
  switch (binary_type) {
    case kPrimitiveType:
    case kPrimitiveArrayType: *additional_type = u8(); break;
    case kSystemClassType: read_string(); break;
    case kClassType:
      read_string();
      s32();
      break;
    default: break;
  }
  return !failed_;
}

bool NrbfReader::read_class_info(std::uint8_t record_type, std::int32_t* object_id, NrbfClassInfo* info) {
  *object_id = s32();
  info->class_name = read_string();
  // A negative count turns into a huge unsigned one and fails the limit test.
  const std::uint32_t count = static_cast<std::uint32_t>(s32());
  if (failed_ || count > kMaxMembers) return fail();
  for (std::uint32_t k = 0; k < count && !failed_; ++k) info->member_names.push_back(read_string());
  if (record_type == kSystemClassWithMembersAndTypes || record_type == kClassWithMembersAndTypes) {
    for (std::uint32_t k = 0; k < count; ++k) info->binary_types.push_back(u8());
    info->additional_types.assign(count, 0);
    for (std::uint32_t k = 0; k < count && !failed_; ++k) {
      read_additional_info(info->binary_types[k], &info->additional_types[k]);
    }
  } else {
    // Without type information each member is read as a full record. 2 serves here because it is
    // not `kPrimitiveType`, the one value `read_members` treats apart.
    info->binary_types.assign(count, 2);
    info->additional_types.assign(count, 0);
  }
  if (record_type == kClassWithMembers || record_type == kClassWithMembersAndTypes) s32();
  return !failed_;
}

bool NrbfReader::read_object(std::int32_t id, const NrbfClassInfo& info, NrbfValue* value) {
  auto object = std::make_unique<NrbfObject>();
  object->id = id;
  object->class_name = info.class_name;
  object->member_names = info.member_names;
  NrbfObject* added = add_object(std::move(object));
  if (!added || !read_members(added, info)) return fail();
  value->kind = NrbfValue::Reference;
  value->reference = id;
  return true;
}

// Relies on `info` holding a type for each name, which `read_class_info` ensures. After a failure
// the object stays in the table with fewer values than names.
bool NrbfReader::read_members(NrbfObject* object, const NrbfClassInfo& info) {
  if (!spend(info.member_names.size())) return false;
  for (std::size_t k = 0; k < info.member_names.size(); ++k) {
    NrbfValue value;
    if (info.binary_types[k] == kPrimitiveType) {
      if (!read_primitive(info.additional_types[k], &value)) return fail();
    } else {
      const std::uint8_t type = u8();
      if (failed_ || !read_record(type, &value)) return fail();
    }
    object->member_values.push_back(std::move(value));
  }
  return true;
}

bool NrbfReader::read_object_elements(NrbfObject* object, std::uint64_t count) {
  if (!spend(count)) return false;
  // Null runs let `count` exceed the bytes that are left, so the reservation is held to the
  // smaller of the two and the list grows later if needed.
  object->elements.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - position_)));
  while (object->elements.size() < count) {
    const std::uint8_t type = u8();
    if (failed_) return false;
    if (type == kObjectNullMultiple256 || type == kObjectNullMultiple) {
      const std::int64_t run = type == kObjectNullMultiple256 ? u8() : s32();
      if (failed_ || run < 1) return fail();
      // A run longer than the array is trimmed: with 3 places left, a run of 5 adds 3 default
      // values.
      const std::uint64_t add = std::min<std::uint64_t>(run, count - object->elements.size());
      object->elements.resize(object->elements.size() + add);
    } else {
      NrbfValue value;
      if (!read_record(type, &value)) return fail();
      object->elements.push_back(std::move(value));
    }
  }
  return true;
}

bool NrbfReader::read_primitive_elements(NrbfObject* object, std::uint64_t count, std::uint8_t primitive_type) {
  // Every element takes at least one byte, so a longer array cannot be there.
  if (failed_ || count > size_ - position_ || !spend(count)) return fail();
  object->elements.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t k = 0; k < count; ++k) {
    NrbfValue value;
    if (!read_primitive(primitive_type, &value)) return fail();
    object->elements.push_back(std::move(value));
  }
  return true;
}

// Records that carry no value, such as the header, a library or a null, succeed with `value` in
// its default state. Objects and arrays go into the table and come back as a reference to their
// id.
bool NrbfReader::read_record(std::uint8_t record_type, NrbfValue* value) {
  DepthGuard guard(&depth_);
  *value = NrbfValue{};
  if (failed_ || depth_ > kMaxDepth) return fail();
  switch (record_type) {
    case kStreamHeader: {
      const std::int32_t root = s32();
      s32();
      s32();
      s32();
      if (failed_) return false;
      root_id_ = root;
      return true;
    }
    case kClassWithId: {
      const std::int32_t id = s32(), metadata = s32();
      if (failed_) return false;
      // This record has no layout of its own and borrows that of the earlier class record with the
      // id `metadata`, which must therefore have come first.
      const auto it = classes_.find(metadata);
      if (it == classes_.end()) return fail();
      const NrbfClassInfo info = it->second;  // a copy: member reads may replace the entry
      return read_object(id, info, value);
    }
    case kSystemClassWithMembers:
    case kClassWithMembers:
    case kSystemClassWithMembersAndTypes:
    case kClassWithMembersAndTypes: {
      std::int32_t id = 0;
      NrbfClassInfo info;
      if (!read_class_info(record_type, &id, &info)) return fail();
      // Stored before the members are read, so that a nested object of the same class can already
      // refer to this layout.
      classes_[id] = info;
      return read_object(id, info, value);
    }
    case kBinaryObjectString: {
      const std::int32_t id = s32();
      std::string text = read_string();
      if (failed_ || !spend(1)) return fail();
      // The text is kept twice: as the value returned here and as an object with one `$value`
      // member, so that later references to the id find it.
      auto object = std::make_unique<NrbfObject>();
      object->id = id;
      object->class_name = "$string";
      object->member_names = {"$value"};
      NrbfValue member;
      member.kind = NrbfValue::String;
      member.text = text;
      object->member_values.push_back(std::move(member));
      if (!add_object(std::move(object))) return false;
      value->kind = NrbfValue::String;
      value->text = std::move(text);
      return true;
    }
    case kBinaryArray: {
      const std::int32_t id = s32();
      const std::uint8_t array_type = u8();
      const std::int32_t rank = s32();
      if (failed_ || rank < 1 || rank > 8) return fail();
      std::uint64_t product = 1;
      for (std::int32_t k = 0; k < rank; ++k) {
        const std::uint64_t length = static_cast<std::uint32_t>(s32());
        if (failed_ || length > kMaxArrayLength) return fail();
        // Cannot overflow: the product so far is at most 2^24 and a length at most 2^22, which
        // gives 2^46. A zero length makes the whole array empty.
        product *= length;
        if (product > kMaxArrayProduct) return fail();
      }
      if (array_type >= 3 && array_type <= 5) {
        for (std::int32_t k = 0; k < rank; ++k) s32();
      }
      const std::uint8_t binary_type = u8();
      std::uint8_t additional = 0;
      if (!read_additional_info(binary_type, &additional)) return false;
      auto object = std::make_unique<NrbfObject>();
      object->id = id;
      object->class_name = "$binaryArray";
      object->is_array = true;
      // All dimensions run together into one list, so a 2 by 3 array gives six elements and its
      // shape is not kept.
      NrbfObject* added = add_object(std::move(object));
      if (!added) return false;
      const bool ok = binary_type == kPrimitiveType ? read_primitive_elements(added, product, additional)
                                                    : read_object_elements(added, product);
      if (!ok) return fail();
      value->kind = NrbfValue::Reference;
      value->reference = id;
      return true;
    }
    case kMemberPrimitiveTyped: {
      const std::uint8_t type = u8();
      return !failed_ && read_primitive(type, value);
    }
    case kMemberReference:
      // The id is not checked here, since its object may come later in the stream.
      value->reference = s32();
      value->kind = NrbfValue::Reference;
      return !failed_;
    case kObjectNull: return true;
    case kBinaryLibrary:
      s32();
      read_string();
      return !failed_;
    case kObjectNullMultiple256:
      u8();
      return !failed_;
    case kObjectNullMultiple:
      s32();
      return !failed_;
    case kArraySinglePrimitive: {
      const std::int32_t id = s32();
      const std::uint64_t length = static_cast<std::uint32_t>(s32());
      const std::uint8_t type = u8();
      if (failed_ || length > kMaxPrimitiveArrayLength) return fail();
      auto object = std::make_unique<NrbfObject>();
      object->id = id;
      object->class_name = "$primitiveArray";
      object->is_array = true;
      if (!read_primitive_elements(object.get(), length, type)) return false;
      if (!add_object(std::move(object))) return false;
      value->kind = NrbfValue::Reference;
      value->reference = id;
      return true;
    }
    case kArraySingleObject:
    case kArraySingleString: {
      const std::int32_t id = s32();
      const std::uint64_t length = static_cast<std::uint32_t>(s32());
      if (failed_ || length > kMaxArrayLength) return fail();
      auto object = std::make_unique<NrbfObject>();
      object->id = id;
      object->class_name = "$objectArray";
      object->is_array = true;
      NrbfObject* added = add_object(std::move(object));
      if (!added || !read_object_elements(added, length)) return fail();
      value->kind = NrbfValue::Reference;
      value->reference = id;
      return true;
    }
    default: return fail();
  }
}

// Succeeds only at the end marker, with `end_position_` just past it; running out of bytes first
// is a failure. Allocation failures are turned into the same false result. Objects already read
// stay in the table.
bool NrbfReader::read_stream() {
  try {
    while (!failed_ && position_ < size_) {
      const std::uint8_t type = u8();
      if (failed_) return false;
      if (type == kMessageEnd) {
        end_position_ = position_;
        return true;
      }
      NrbfValue scratch;
      if (!read_record(type, &scratch)) return false;
    }
  } catch (const std::bad_alloc&) {
    failed_ = true;
  } catch (const std::length_error&) {
    failed_ = true;
  }
  return false;
}

// The shorter list sets the bound because a partly read object has fewer values than names. Of
// equal names the first wins, and a missing name gives null.
const NrbfValue* nrbf_member(const NrbfObject& object, std::string_view name) {
  const std::size_t n = std::min(object.member_names.size(), object.member_values.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (object.member_names[k] == name) return &object.member_values[k];
  }
  return nullptr;
}

}  // namespace photodoc

#pragma once

// The .NET binary serialization stream (MS-NRBF) as Paint.NET files hold
// their document: records become an object graph, a table of objects by id,
// each with its class name and members or its array elements. Classes are
// never interpreted. The reader only says whether the stream could be read;
// its caller words the failure.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace photodoc {

struct NrbfValue {
  enum Kind : std::int32_t { Null = 0, Integer = 1, Real = 2, Boolean = 3, String = 4, Reference = 5 };
  Kind kind = Null;
  std::int64_t integer = 0;
  double real = 0;
  std::uint8_t boolean = 0;
  std::string text;  // bytes as the stream holds them
  std::int32_t reference = 0;
};

struct NrbfObject {
  std::int32_t id = 0;
  std::string class_name;  // "$string", "$primitiveArray", "$objectArray", "$binaryArray" for those records
  std::vector<std::string> member_names;
  std::vector<NrbfValue> member_values;  // in the order of the names
  std::vector<NrbfValue> elements;       // arrays
  bool is_array = false;
};

struct NrbfClassInfo {
  std::string class_name;
  std::vector<std::string> member_names;
  std::vector<std::uint8_t> binary_types;      // MS-NRBF BinaryTypeEnumeration, one per member
  std::vector<std::uint8_t> additional_types;  // primitive codes for binary types 0 and 7, else 0
};

class NrbfReader {
 public:
  // The bytes are the caller's and must outlive the reader; reading starts at
  // `start`.
  NrbfReader(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t start);

  // Reads records until MessageEnd; false on any refusal or when the bytes
  // end first. A stream that gives one id to two objects is refused.
  bool read_stream();
  // The offset just past MessageEnd, once read_stream has succeeded.
  std::uint64_t end_position() const { return end_position_; }

  const NrbfObject* root_object() const { return find(root_id_); }
  // The object a reference names; null for other values or unknown ids.
  const NrbfObject* resolve(const NrbfValue& value) const;
  const NrbfObject* find(std::int32_t id) const;

  // The pieces of read_stream, each reading from the current position.
  bool read_record(std::uint8_t record_type, NrbfValue* value);
  bool read_members(NrbfObject* object, const NrbfClassInfo& info);
  // An object of the class with its members, then `value` as a reference
  // to it.
  bool read_object(std::int32_t id, const NrbfClassInfo& info, NrbfValue* value);
  bool read_primitive(std::uint8_t primitive_type, NrbfValue* value);
  std::string read_string();
  NrbfObject* add_object(std::unique_ptr<NrbfObject> object);

 private:
  bool take(std::uint64_t count, const std::uint8_t** at);
  std::uint8_t u8();
  std::int32_t s32();
  bool fail();
  // Counts values made against the stream's budget.
  bool spend(std::uint64_t values);
  bool read_class_info(std::uint8_t record_type, std::int32_t* object_id, NrbfClassInfo* info);
  // The type detail that follows a binary type byte in member and element
  // type info.
  bool read_additional_info(std::uint8_t binary_type, std::uint8_t* additional_type);
  bool read_object_elements(NrbfObject* object, std::uint64_t count);
  bool read_primitive_elements(NrbfObject* object, std::uint64_t count, std::uint8_t primitive_type);

  const std::uint8_t* bytes_;
  std::uint64_t size_;
  std::uint64_t position_;
  std::uint64_t end_position_ = 0;
  bool failed_ = false;
  std::int32_t root_id_ = 0;
  std::map<std::int32_t, std::unique_ptr<NrbfObject>> objects_;
  std::map<std::int32_t, NrbfClassInfo> classes_;
  int depth_ = 0;
  std::uint64_t values_made_ = 0;
};

// The value of the first member named exactly `name`; null when none.
const NrbfValue* nrbf_member(const NrbfObject& object, std::string_view name);

}  // namespace photodoc

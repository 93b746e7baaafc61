#pragma once
// Turns the four slot records into their exact on-disk bytes and back.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "events/EventRecord.h"

namespace kestrova::events {

using Bytes = std::vector<uint8_t>;

/// Decoders expect a span of exactly the record length (throw std::invalid_argument otherwise).
EventRecord decodeEvent(std::span<const uint8_t> bytes);
BoardsRecord decodeBoards(std::span<const uint8_t> bytes);
ContractsRecord decodeContracts(std::span<const uint8_t> bytes);
NamesRecord decodeNames(std::span<const uint8_t> bytes);

/// Decode into an existing record (no temporary copy); same contract as above.
void decodeInto(std::span<const uint8_t> bytes, EventRecord& r);
void decodeInto(std::span<const uint8_t> bytes, BoardsRecord& r);
void decodeInto(std::span<const uint8_t> bytes, ContractsRecord& r);
void decodeInto(std::span<const uint8_t> bytes, NamesRecord& r);

/// Encoders give exactly the record length; text is cut to its field and padded with spaces.
Bytes encode(const EventRecord& r);
Bytes encode(const BoardsRecord& r);
Bytes encode(const ContractsRecord& r);
Bytes encode(const NamesRecord& r);

/// The few fields read or changed on an event record's bytes without decoding it: the scan of the
/// events file, freeing a slot, renumbering the slots when the list is compressed. `record` is one
/// whole event record (throws std::invalid_argument otherwise).
uint8_t rawSlotNo(std::span<const uint8_t> record);
void setRawSlotNo(std::span<uint8_t> record, uint8_t slot);
/// The event date as stored: its 10 bytes, blanks and all.
std::string rawEventDate(std::span<const uint8_t> record);
/// The `Components` entries 0..kMaxComponents, in place.
std::span<uint8_t, kMaxComponents + 1> rawComponents(std::span<uint8_t> record);

/// Every field of an event record as "Field = value", one a line, arrays by index.
std::vector<std::string> dumpEvent(const EventRecord& r);

/// Checks that a layout covers its record exactly once, field after field; returns the problems found.
std::vector<std::string> checkLayouts();

}  // namespace kestrova::events

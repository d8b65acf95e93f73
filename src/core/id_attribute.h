#pragma once
// Ties a serialized string field to the id list its value comes from ("StateIds", "ViewIds", "SoundIds",
// "ParticleIds", "PoolIds", "ItemIds", "ItemTypeIds", "CurrencyIds"), for content tools that offer a picker.
// It has no effect at run time. Declare it next to the field:
//     static constexpr Vosk::Core::IdAttribute c_stateIdList{"StateIds"};
//     std::string m_stateId;
#include <string_view>

namespace Vosk::Core {

struct IdAttribute {
    constexpr explicit IdAttribute(std::string_view list) : idList(list) {}
    std::string_view idList;
};

}  // namespace Vosk::Core

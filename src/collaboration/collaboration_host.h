#pragma once

namespace koravent::collaboration {

// The collaboration feature's managed state: one per process, created empty at start-up and
// handed to the room commands as "host". The local room it will hold arrives with the room
// server.
class CollaborationHost {
 public:
  CollaborationHost() = default;
  CollaborationHost(const CollaborationHost&) = delete;
  CollaborationHost& operator=(const CollaborationHost&) = delete;
};

}  // namespace koravent::collaboration

// Holds attachments to a database from a process of its own, as a foreign program would, until the
// server ends them (or a time limit passes).
//   firebird_attachment_holder <client-library> <port> <database> <user> <password> <process-name>
//                              <count> <seconds>
// Prints "ready" once all attachments stand and "ended" when the server has ended every one of them;
// exits 0 then, 1 on a failed connect, 3 when the time limit passed first.

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backup/DatabaseClient.h"
#include "foundation/Exceptions.h"

int main(int argc, char** argv) {
  if (argc != 9) {
    std::cerr
        << "usage: firebird_attachment_holder library port database user password process count seconds\n";
    return 2;
  }
  TConnectionSettings settings;
  settings.ClientLibrary = argv[1];
  settings.Server = "127.0.0.1";
  settings.Port = std::stoi(argv[2]);
  settings.Database = argv[3];
  settings.User = argv[4];
  settings.Password = argv[5];
  settings.ProcessName = argv[6];
  const int count = std::stoi(argv[7]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(argv[8]));

  auto client = CreateFirebirdClient();
  std::vector<std::unique_ptr<IDatabaseConnection>> connections;
  try {
    for (int i = 0; i < count; ++i) connections.push_back(client->Connect(settings));
  } catch (const EDatabaseError& error) {
    std::cout << "failed " << error.what() << std::endl;
    return 1;
  }
  std::cout << "ready" << std::endl;

  while (!connections.empty()) {
    if (std::chrono::steady_clock::now() > deadline) return 3;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (auto it = connections.begin(); it != connections.end();) {
      try {
        auto query = (*it)->Open("SELECT 1 FROM RDB$DATABASE");
        while (query->Next()) {
        }
        ++it;
      } catch (const EDatabaseError&) {
        it = connections.erase(it);
      }
    }
  }
  std::cout << "ended" << std::endl;
  return 0;
}

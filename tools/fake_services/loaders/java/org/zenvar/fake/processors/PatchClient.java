package org.zenvar.fake.processors;

import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.Map;
import org.zenvar.fake.support.StoredJar;

// A stand-in installer processor: writes the patched client jar, the client jar's entries
// followed by zenvar/patched.txt holding the marker.
//   PatchClient --client <jar> --output <jar> --marker <text>
public final class PatchClient {
  public static void main(String[] args) throws Exception {
    String client = null;
    String output = null;
    String marker = "";
    for (int i = 0; i < args.length; i++) {
      switch (args[i]) {
        case "--client" -> client = args[++i];
        case "--output" -> output = args[++i];
        case "--marker" -> marker = args[++i];
        default -> throw new IllegalArgumentException("unknown argument " + args[i]);
      }
    }
    Map<String, byte[]> entries = StoredJar.read(Path.of(client));
    entries.put("zenvar/patched.txt", marker.getBytes(StandardCharsets.UTF_8));
    StoredJar.write(Path.of(output), entries);
  }
}

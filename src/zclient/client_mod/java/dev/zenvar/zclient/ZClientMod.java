package dev.zenvar.zclient;

import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetSocketAddress;
import java.net.Socket;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import net.fabricmc.api.ClientModInitializer;

// Finds the launcher's bridge through bridge.json in the game folder and checks that it answers.
public final class ZClientMod implements ClientModInitializer {
  private static final Pattern PORT = Pattern.compile("\"port\"\\s*:\\s*(\\d{1,5})");
  private static final Pattern TOKEN = Pattern.compile("\"token\"\\s*:\\s*\"([0-9a-f]{64})\"");

  @Override
  public void onInitializeClient() {
    Thread check = new Thread(ZClientMod::checkBridge, "zclient-bridge");
    check.setDaemon(true);
    check.start();
  }

  private static void checkBridge() {
    try {
      Path file = Paths.get(System.getProperty("user.dir"), "bridge.json");
      String text = new String(Files.readAllBytes(file), StandardCharsets.UTF_8);
      Matcher port = PORT.matcher(text);
      Matcher token = TOKEN.matcher(text);
      if (!port.find() || !token.find()) {
        System.out.println("[ZClient] bridge.json is unreadable");
        return;
      }
      String status = ping(Integer.parseInt(port.group(1)), token.group(1));
      System.out.println("[ZClient] bridge: " + status);
    } catch (Exception e) {
      System.out.println("[ZClient] bridge unreachable: " + e.getClass().getSimpleName());
    }
  }

  private static String ping(int port, String token) throws Exception {
    try (Socket socket = new Socket()) {
      socket.connect(new InetSocketAddress("127.0.0.1", port), 5000);
      socket.setSoTimeout(5000);
      String request = "GET /v1/ping HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nAuthorization: Bearer " + token
          + "\r\nConnection: close\r\n\r\n";
      OutputStream out = socket.getOutputStream();
      out.write(request.getBytes(StandardCharsets.US_ASCII));
      out.flush();
      InputStream in = socket.getInputStream();
      ByteArrayOutputStream answer = new ByteArrayOutputStream();
      byte[] buffer = new byte[1024];
      for (int read; (read = in.read(buffer)) > 0 && answer.size() < 16384;) answer.write(buffer, 0, read);
      String text = answer.toString(StandardCharsets.UTF_8);
      int end = text.indexOf("\r\n");
      return end < 0 ? text : text.substring(0, end);
    }
  }
}

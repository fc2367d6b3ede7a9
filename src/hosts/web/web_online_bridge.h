// The page's side of online play: routines of web_online_library.js over
// web/online/crypto.js (WebCrypto) and web/online/link.js (mqtt.js), which
// the page hands the program before it starts. The ones marked "yields"
// return to the browser's event loop (Asyncify) and come back when done.
#pragma once

#include <cstdint>

extern "C" {

// 1 when the page found WebCrypto with Ed25519 before the program started.
int cx_online_crypto_ready();
// Fills `size` bytes from crypto.getRandomValues.
void cx_online_random(std::uint8_t* out, int size);
// Yields: the Ed25519 public half (32 bytes) of a 32-byte seed.
void cx_online_public_of(const std::uint8_t* seed, std::uint8_t* out);
// Yields: the 64-byte signature by the key of `seed`.
void cx_online_sign(const std::uint8_t* seed, const std::uint8_t* message, int size, std::uint8_t* out);
// Yields: 1 when the signature is right, 0 otherwise (a key off the curve too).
int cx_online_verify(const std::uint8_t* key, const std::uint8_t* message, int size, const std::uint8_t* signature,
                     int signature_size);
// Yield: 32 bytes each.
void cx_online_sha256(const std::uint8_t* data, int size, std::uint8_t* out);
void cx_online_hmac(const std::uint8_t* key, int key_size, const std::uint8_t* message, int size, std::uint8_t* out);
void cx_online_hkdf(const std::uint8_t* key, int key_size, const std::uint8_t* salt, int salt_size,
                    const std::uint8_t* info, int info_size, std::uint8_t* out);

// A link to the broker at `url` (ws:// or wss://); its number.
int cx_online_link_open(const char* url, const char* client_id, const char* will_topic, int clean_session,
                        int keepalive_seconds, int first_retry_ms, int last_retry_ms, int max_waiting);
void cx_online_link_close(int link);
void cx_online_link_subscribe(int link, const char* filter);
// 0 when the message cannot wait any longer for the link to come back.
int cx_online_link_publish(int link, const char* topic, const std::uint8_t* payload, int size, int retain);
int cx_online_link_connected(int link);
int cx_online_link_connections(int link);
// Yields until a message arrives, the link wants a will, or `milliseconds` pass.
void cx_online_link_wait(int link, double milliseconds);
// The next message's sizes and whether it was retained (0 or 1); -1 when none waits.
int cx_online_link_next(int link, int* topic_size, int* payload_size);
// Copies the next message out (its sizes as told) and drops it.
void cx_online_link_take(int link, char* topic, std::uint8_t* payload);
// The number of the connection whose will the link waits for, 0 when none.
int cx_online_link_will_wanted(int link);
void cx_online_link_give_will(int link, int connection, const std::uint8_t* will, int size);

// A host's match is on the broker: its codes, for the page to show.
void cx_online_codes(const char* match_code, const char* watch_code);
// The set's lines as the picture shows them: the wait for the other player
// ("" none) and whose move it is ("your move", "Bob's move").
void cx_online_lines(const char* waiting, const char* mover);
// This machine's part of the set has ended: its digests ("digest SET ROUND
// HASH DRAWS" a line) and what it sent, for the page's tests and figures.
void cx_online_set_ended(const char* digests, double payloads, double bytes);
}

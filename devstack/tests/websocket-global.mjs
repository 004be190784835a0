// Node before 22 has no global WebSocket, which supabase-js's realtime client needs even to be
// created; the ws package stands in for it in the tests.
import WebSocket from 'ws';

if (typeof globalThis.WebSocket === 'undefined') globalThis.WebSocket = WebSocket;

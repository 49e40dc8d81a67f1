"""Local reference diagnostic service: sessions, uploads and rule-based reports."""
